#pragma once

#include "StandIns/D3DX/EffectDesc.h"
#include "StandIns/D3DX/Tokens.h"

namespace standin
{

/// Lifts textures, sampler states, parameters and techniques out of an effect, and leaves plain HLSL.
class EffectParser
{
public:
    /// The source has been preprocessed. Throws a CompileError.
    static EffectDesc Parse(std::string_view source);

private:
    explicit EffectParser(std::string_view source) : m_source(source), m_tokens(source) {}

    void ReadDeclaration();
    void SkipFunction();
    void ReadTexture();
    void ReadSampler(const std::string& name);
    void ReadParameter(const std::string& type, const std::string& name);
    void ReadTechnique();
    EffectDesc::Pass ReadPass();
    EffectDesc::Stage ReadStage(std::string_view profilePrefix);
    std::size_t ReadTextureReference();
    void AddParameter(EffectDesc::Parameter parameter);

    /// Puts the replacement in place of the source from `start` to the next token, keeping the line breaks.
    void Replace(std::size_t start, const std::string& replacement = "");

    std::string_view m_source;
    Tokens m_tokens;
    std::size_t m_copied = 0; ///< how much of the source the HLSL accounts for
    EffectDesc m_effect;
    std::map<std::string, std::size_t, std::less<>> m_parameterIndices; ///< by name, into the effect's parameters
};

} // namespace standin
