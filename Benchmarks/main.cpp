#include <benchmark/benchmark.h>
#include <ext/stdio_sync_filebuf.h>

#include <cstdlib>
#include <ostream>

namespace
{

/// Reports in the format that was asked for, but under plain names and on the real standard output:
/// the library takes std::cout for its diagnostics.
class PlainReporter : public benchmark::BenchmarkReporter
{
public:
    PlainReporter()
    {
        SetOutputStream(&m_output);
        m_format->SetOutputStream(&m_output);
    }

    bool ReportContext(const Context& context) override { return m_format->ReportContext(context); }
    void Finalize() override { m_format->Finalize(); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> renamed = runs;
        for (Run& run : renamed)
        {
            run.run_name.iterations.clear();
            run.run_name.time_type.clear();
        }
        m_format->ReportRuns(renamed);
    }

private:
    __gnu_cxx::stdio_sync_filebuf<char> m_buffer{stdout};
    std::ostream m_output{&m_buffer};
    benchmark::BenchmarkReporter* m_format = benchmark::CreateDefaultDisplayReporter(); ///< not owned
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;

    PlainReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
