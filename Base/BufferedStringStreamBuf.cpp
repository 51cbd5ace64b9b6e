/*
 * Characters collect in the put area over m_buffer; overflow and sync pass them to OutputText as
 * one string and then empty the area.
 */
#include "Base/BufferedStringStreamBuf.h"

#include <algorithm>

namespace orvel::base
{

BufferedStringStreamBuf::BufferedStringStreamBuf(int bufferSize) : m_buffer(std::max(bufferSize, 0))
{
    EmptyPutArea();
}

int BufferedStringStreamBuf::overflow(int character)
{
    sync();
    if (character == traits_type::eof())
        return 0;

    // The sync above has left the area empty, so sputc finds room and does not call overflow
    // again.
    if (m_buffer.empty())
        OutputText(std::string(1, traits_type::to_char_type(character)));
    else
        sputc(traits_type::to_char_type(character));
    return 0;
}

int BufferedStringStreamBuf::sync()
{
    if (pptr() != pbase())
    {
        OutputText(std::string(pbase(), pptr()));
        EmptyPutArea();
    }
    return 0;
}

void BufferedStringStreamBuf::EmptyPutArea()
{
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

} // namespace orvel::base
