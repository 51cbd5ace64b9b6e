#pragma once

namespace standin
{

/// Makes the process's one headless OpenGL context current on this thread. The first call creates it, so a program
/// that never draws never pays for it.
void UseContext();

} // namespace standin
