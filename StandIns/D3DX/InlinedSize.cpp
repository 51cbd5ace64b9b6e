#include "StandIns/D3DX/InlinedSize.h"

#define SPV_ENABLE_UTILITY_CODE
#include <glslang/SPIRV/spirv.hpp>

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

namespace standin
{
namespace
{

using Count = std::uint64_t;

Count Add(Count a, Count b)
{
    return a > std::numeric_limits<Count>::max() - b ? std::numeric_limits<Count>::max() : a + b;
}

/// Instructions that only declare, name or mark something, which no machine runs.
bool DoesNoWork(spv::Op op)
{
    switch (op)
    {
    case spv::OpNop:
    case spv::OpLine:
    case spv::OpNoLine:
    case spv::OpFunction:
    case spv::OpFunctionParameter:
    case spv::OpFunctionEnd:
    case spv::OpVariable:
    case spv::OpLabel:
    case spv::OpSelectionMerge:
    case spv::OpLoopMerge: return true;
    default: return false;
    }
}

/// Instructions that pass a value on, or find where it lies, without computing anything.
bool PassesOn(spv::Op op)
{
    return op == spv::OpLoad || op == spv::OpAccessChain || op == spv::OpInBoundsAccessChain || op == spv::OpCopyObject;
}

/// One instruction of the module's words.
struct Instruction
{
    spv::Op op;
    const unsigned* words; ///< the first holds the opcode and the count
    unsigned count;

    unsigned operator[](unsigned i) const { return words[i]; }

    /// The range of words that may hold the ids of its inputs. A few instructions end in numbers, which are left out.
    std::pair<unsigned, unsigned> Inputs() const
    {
        bool hasResult = false, hasType = false;
        spv::HasResultAndType(op, &hasResult, &hasType);
        const unsigned first = 1 + hasResult + hasType;
        switch (op)
        {
        case spv::OpExtInst: return {first + 2, count}; // after the set and the number of the instruction
        case spv::OpVectorShuffle: return {first, std::min(first + 2, count)};
        case spv::OpCompositeExtract: return {first, std::min(first + 1, count)};
        case spv::OpCompositeInsert: return {first, std::min(first + 2, count)};
        default: return {first, count};
        }
    }

    unsigned Result() const
    {
        bool hasResult = false, hasType = false;
        spv::HasResultAndType(op, &hasResult, &hasType);
        return hasResult && count > 1u + hasType ? words[1 + hasType] : 0;
    }
};

/// Calls `visit` with each instruction of the words from `first` to `end`.
template <class Visit>
void ForEachInstruction(const std::vector<unsigned>& spirv, std::size_t first, std::size_t end, Visit visit)
{
    for (std::size_t at = first; at < end;)
    {
        const unsigned count = spirv[at] >> 16;
        if (count == 0 || count > end - at)
            return;
        visit(Instruction{static_cast<spv::Op>(spirv[at] & 0xFFFF), &spirv[at], count});
        at += count;
    }
}

struct Function
{
    std::size_t first = 0, end = 0; ///< its words
    std::vector<unsigned> callees;  ///< once for each call
    enum
    {
        Unmeasured,
        Open,
        Measured
    } state = Unmeasured;
    InlinedSize size;
    std::vector<bool> storesThrough; ///< by parameter: whether the function stores through the pointer
};

class Measurement
{
public:
    explicit Measurement(const std::vector<unsigned>& spirv) : m_spirv(spirv)
    {
        constexpr std::size_t HeaderWords = 5;
        unsigned current = 0;
        ForEachInstruction(m_spirv, HeaderWords, m_spirv.size(),
                           [&](const Instruction& instruction)
                           {
                               const std::size_t at = instruction.words - m_spirv.data();
                               if (instruction.op == spv::OpEntryPoint && instruction.count > 2 && !m_entry)
                                   m_entry = instruction[2];
                               if (instruction.op == spv::OpFunction)
                                   m_functions[current = instruction.Result()].first = at;
                               if (instruction.op == spv::OpFunctionCall && instruction.count > 3 && current)
                                   m_functions[current].callees.push_back(instruction[3]);
                               if (instruction.op == spv::OpFunctionEnd && current)
                                   m_functions[std::exchange(current, 0)].end = at;
                           });
    }

    /// Each function after those that it calls. A function that calls itself, which HLSL forbids, counts its own
    /// instructions only.
    InlinedSize OfEntryPoint()
    {
        std::vector<unsigned> stack{m_entry};
        while (!stack.empty())
        {
            Function& function = m_functions[stack.back()];
            if (function.state == Function::Unmeasured)
            {
                function.state = Function::Open;
                for (const unsigned callee : function.callees)
                    if (m_functions[callee].state == Function::Unmeasured)
                        stack.push_back(callee);
                continue;
            }
            if (function.state == Function::Open)
            {
                MeasureFunction(function);
                function.state = Function::Measured;
            }
            stack.pop_back();
        }
        return m_functions[m_entry].size;
    }

private:
    /// The chain of a value is that of its longest input and itself. A variable stored in once passes on the chain
    /// of what was stored, as the driver puts such a value into the expression that reads it; one stored in more
    /// often holds a new value each time, and the chain of what it holds starts again.
    void MeasureFunction(Function& function)
    {
        FollowPointers(function);
        const auto chainOf = [&](unsigned id)
        {
            const auto found = m_chains.find(id);
            return found == m_chains.end() ? Count{0} : found->second;
        };
        InlinedSize& size = function.size;
        const auto raise = [&](unsigned id, Count chain)
        {
            size.chain = std::max(size.chain, chain);
            if (const auto found = m_stores.find(id); found == m_stores.end() || found->second == 1)
                m_chains[id] = chain;
        };

        ForEachInstruction(
            m_spirv, function.first, function.end,
            [&](const Instruction& instruction)
            {
                const spv::Op op = instruction.op;
                if (DoesNoWork(op))
                    return;
                size.instructions = Add(size.instructions, 1);

                const auto [first, end] = instruction.Inputs();
                Count longest = 0;
                for (unsigned i = first; i < end; ++i)
                    longest = std::max({longest, chainOf(instruction[i]), chainOf(Base(instruction[i]))});

                if (op == spv::OpStore || op == spv::OpCopyMemory)
                    raise(Base(instruction[1]), longest);
                else if (op == spv::OpFunctionCall && instruction.count > 3)
                {
                    const Function& callee = m_functions[instruction[3]];
                    size.instructions = Add(size.instructions, callee.size.instructions);
                    const Count chain = Add(longest, callee.size.chain);
                    raise(instruction.Result(), chain);
                    ForEachStoredArgument(instruction, [&](unsigned variable) { raise(variable, chain); });
                }
                else if (const unsigned result = instruction.Result())
                    raise(result, Add(longest, PassesOn(op) ? 0 : 1));
            });
    }

    /// Finds whence each pointer of the function comes, how often each variable is stored in, and through which of
    /// its parameters the function stores.
    void FollowPointers(Function& function)
    {
        m_chains.clear();
        m_bases.clear();
        m_stores.clear();
        std::unordered_map<unsigned, std::size_t> parameters;
        const auto store = [&](unsigned variable)
        {
            ++m_stores[variable];
            if (const auto found = parameters.find(variable); found != parameters.end())
                function.storesThrough[found->second] = true;
        };
        ForEachInstruction(m_spirv, function.first, function.end,
                           [&](const Instruction& instruction)
                           {
                               const spv::Op op = instruction.op;
                               const unsigned result = instruction.Result();
                               if (op == spv::OpFunctionParameter)
                               {
                                   parameters[result] = function.storesThrough.size();
                                   function.storesThrough.push_back(false);
                               }
                               if (op == spv::OpVariable || op == spv::OpFunctionParameter)
                                   m_bases[result] = result;
                               if ((op == spv::OpAccessChain || op == spv::OpInBoundsAccessChain) &&
                                   instruction.count > 3)
                                   m_bases[result] = Base(instruction[3]);
                               if (op == spv::OpStore || op == spv::OpCopyMemory)
                                   store(Base(instruction[1]));
                               if (op == spv::OpFunctionCall && instruction.count > 3)
                                   ForEachStoredArgument(instruction, store);
                           });
    }

    /// The variable or parameter whence a pointer comes; any other id stands for itself.
    unsigned Base(unsigned id) const
    {
        const auto found = m_bases.find(id);
        return found == m_bases.end() ? id : found->second;
    }

    /// Each variable that a call passes to a parameter through which its function stores.
    template <class Visit>
    void ForEachStoredArgument(const Instruction& call, Visit visit) const
    {
        const auto found = m_functions.find(call[3]);
        if (found == m_functions.end())
            return;
        const std::vector<bool>& storesThrough = found->second.storesThrough;
        for (unsigned i = 4; i < call.count && i - 4 < storesThrough.size(); ++i)
            if (storesThrough[i - 4] && m_bases.count(call[i]))
                visit(Base(call[i]));
    }

    const std::vector<unsigned>& m_spirv;
    unsigned m_entry = 0;
    std::unordered_map<unsigned, Function> m_functions;

    // Of the function being measured, by id.
    std::unordered_map<unsigned, Count> m_chains;
    std::unordered_map<unsigned, unsigned> m_bases, m_stores;
};

} // namespace

InlinedSize MeasureInlined(const std::vector<unsigned>& spirv)
{
    return Measurement(spirv).OfEntryPoint();
}

} // namespace standin
