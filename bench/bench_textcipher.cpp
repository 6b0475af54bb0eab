// The cost of the text cipher on a list file of 1 MiB, against the Base64 passes that the
// token format cannot avoid (encode the text, encode the token; decode the token, decode
// the body). Prints their ratio at the end; the cipher should stay within twice the Base64.
#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "storage/textcipher.h"

namespace {

// A today-list text as the list files hold it, cut to exactly 1 MiB.
QByteArray listText()
{
    QByteArray text("[");
    for (int i = 0; text.size() < (1 << 20); ++i) {
        text += "{\"id\":" + QByteArray::number(100000 + i) + ",\"ip\":\"10.1." +
                QByteArray::number(i % 250) + "." + QByteArray::number(i % 200) +
                "\",\"country\":\"US\",\"state\":\"California\",\"city\":\"Los Angeles\","
                "\"zip\":\"90001\",\"isp\":\"Example Broadband\",\"bindPort\":" +
                QByteArray::number(10000 + i % 1000) + ",\"bindTime\":1700000000},";
    }
    text.truncate(1 << 20);
    return text;
}

const QByteArray &text()
{
    static const QByteArray t = listText();
    return t;
}

TextCipher makeCipher()
{
    TextCipher c(1700000000123);
    c.setKey("kivtest.local");
    return c;
}

void BM_CipherRoundTrip(benchmark::State &state)
{
    const TextCipher c = makeCipher();
    for (auto _ : state) {
        const QByteArray token = c.encrypt(text());
        const QByteArray back = c.decrypt(token);
        benchmark::DoNotOptimize(back.constData());
    }
    state.SetBytesProcessed(state.iterations() * text().size());
}
BENCHMARK(BM_CipherRoundTrip)->Unit(benchmark::kMillisecond);

void BM_Base64Passes(benchmark::State &state)
{
    const TextCipher c = makeCipher();
    const QByteArray token = c.encrypt(text());
    const QByteArray inner = TextCipher::base64Decode(token);
    const QByteArray body = TextCipher::base64Encode(text());
    // One buffer alive at a time, as in the cipher, so allocation costs compare.
    auto pass = [](const QByteArray &out) { benchmark::DoNotOptimize(out.constData()); };
    for (auto _ : state) {
        pass(TextCipher::base64Encode(text()));
        pass(TextCipher::base64Encode(inner));
        pass(TextCipher::base64Decode(token));
        pass(TextCipher::base64Decode(body));
    }
    state.SetBytesProcessed(state.iterations() * text().size());
}
BENCHMARK(BM_Base64Passes)->Unit(benchmark::kMillisecond);

// Keeps the console output and remembers the CPU time per iteration of each benchmark
// (the median when repetitions are asked for), as the machine may be busy with others.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            const std::string &name = r.run_name.function_name;
            if (r.run_type == Run::RT_Iteration && !medians.count(name))
                times[name] = r.GetAdjustedCPUTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                medians.insert(name);
                times[name] = r.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::set<std::string> medians;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto cipher = reporter.times.find("BM_CipherRoundTrip");
    const auto base64 = reporter.times.find("BM_Base64Passes");
    if (cipher != reporter.times.end() && base64 != reporter.times.end() && base64->second > 0)
        std::printf("cipher / Base64 passes: %.2f (target at most 2.00)\n",
                    cipher->second / base64->second);
    benchmark::Shutdown();
    return 0;
}
