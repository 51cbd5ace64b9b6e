/// Work that may crash, done in a child process so that the crash ends only the child.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace standin
{

/// When the child processes of one task must have finished. A task of several children, such as the steps of one
/// compilation, gives all of them the deadline that StartTimeLimit set at its start.
using Deadline = std::chrono::steady_clock::time_point;
Deadline StartTimeLimit();

/// Throws the CompileError of a task out of time once the deadline has passed, for steps of the task that run in
/// this process.
void CheckTimeLimit(Deadline deadline);

/// Runs `work` in a child process and returns the bytes that it gave back. Throws a CompileError with the text of an
/// exception of the work, or when the child crashed or did not finish by the deadline; none starts after it. Only the
/// calling thread goes on in the child, so the work must need no lock that another thread may hold, such as the
/// driver's.
std::string RunInChildProcess(const std::function<std::string()>& work, Deadline deadline);

/// Results cross from the child as bytes: a size, then the contents. Both sides are the same program, so numbers go
/// as they lie in memory.
namespace crossing
{

inline void Put(std::string& bytes, std::size_t size)
{
    bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
}

inline void Put(std::string& bytes, const std::string& text)
{
    Put(bytes, text.size());
    bytes += text;
}

template <class T>
void Put(std::string& bytes, const std::vector<T>& values)
{
    Put(bytes, values.size());
    if constexpr (std::is_arithmetic_v<T>)
        bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
    else
        for (const T& value : values)
            Put(bytes, value);
}

template <class Key, class Value>
void Put(std::string& bytes, const std::map<Key, Value>& map)
{
    Put(bytes, map.size());
    for (const auto& [key, value] : map)
    {
        Put(bytes, key);
        Put(bytes, value);
    }
}

/// Reads what Put wrote, in the same order.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    void Take(std::size_t& size) { Copy(&size, sizeof size); }

    void Take(std::string& text)
    {
        text.resize(TakeSize());
        Copy(text.data(), text.size());
    }

    template <class T>
    void Take(std::vector<T>& values)
    {
        values.resize(TakeSize());
        if constexpr (std::is_arithmetic_v<T>)
            Copy(values.data(), values.size() * sizeof(T));
        else
            for (T& value : values)
                Take(value);
    }

    template <class Key, class Value>
    void Take(std::map<Key, Value>& map)
    {
        for (std::size_t count = TakeSize(); count > 0; --count)
        {
            Key key;
            Take(key);
            Take(map[key]);
        }
    }

private:
    std::size_t TakeSize()
    {
        std::size_t size = 0;
        Take(size);
        return size;
    }

    void Copy(void* to, std::size_t count)
    {
        m_bytes.copy(static_cast<char*>(to), count, m_read);
        m_read += count;
    }

    std::string_view m_bytes;
    std::size_t m_read = 0;
};

} // namespace crossing

/// The same for work that returns text, numbers, or vectors or maps of them.
template <class Work>
auto RunInChildProcess(Work work, Deadline deadline) -> decltype(work())
{
    const std::string bytes = RunInChildProcess(std::function<std::string()>(
                                                    [&]
                                                    {
                                                        std::string result;
                                                        crossing::Put(result, work());
                                                        return result;
                                                    }),
                                                deadline);
    decltype(work()) result;
    crossing::Reader(bytes).Take(result);
    return result;
}

} // namespace standin
