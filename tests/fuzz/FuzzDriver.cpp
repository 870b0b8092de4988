// A stand-in for libFuzzer's main where the compiler has none (g++): every
// file of the corpus goes through the target once, then mutated copies of
// them until the time or the run count is spent. The mutations come from a
// seeded generator, so one seed gives the same inputs in the same order.
// It takes the options of libFuzzer that the tests use:
//   fuzz_x [-max_total_time=S] [-runs=N] [-seed=N] [-max_len=N] [-artifact_prefix=P] FILE_OR_FOLDER...
// A target's LLVMFuzzerInitialize sees (and may add to) the arguments first.
// An input that crashes the target is written to <artifact_prefix>crash-input.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

std::string g_artifactPath = "crash-input";
const std::string *g_current = nullptr;

// Async-signal-safe: plain open and write of the input being run.
void SaveCurrentInput()
{
    if (!g_current)
        return;
    const int fd = ::open(g_artifactPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    size_t done = 0;
    while (done < g_current->size()) {
        const ssize_t n = ::write(fd, g_current->data() + done, g_current->size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    static const char note[] = "fuzz driver: the input that failed was saved\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, note, sizeof note - 1);
}

void OnFatalSignal(int signal)
{
    SaveCurrentInput();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void Run(const std::string &input)
{
    g_current = &input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.data()), input.size());
    g_current = nullptr;
}

std::vector<std::string> ReadCorpus(const std::vector<std::string> &paths)
{
    std::vector<std::filesystem::path> files;
    for (const std::string &path : paths) {
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            for (const auto &entry : std::filesystem::recursive_directory_iterator(path, error)) {
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            }
        } else if (std::filesystem::is_regular_file(path, error)) {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end()); // the same order on every machine
    std::vector<std::string> corpus;
    for (const auto &file : files) {
        std::ifstream in(file, std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return corpus;
}

class TMutator {
public:
    TMutator(uint64_t seed, size_t maxSize) : maxSize_(maxSize), random_(seed) { }

    std::string Mutate(const std::vector<std::string> &corpus)
    {
        std::string input = corpus.empty() ? std::string() : corpus[Below(corpus.size())];
        const size_t steps = 1 + Below(8);
        for (size_t step = 0; step < steps; ++step)
            MutateOnce(input, corpus);
        if (input.size() > maxSize_)
            input.resize(maxSize_);
        return input;
    }

private:
    size_t maxSize_;

    size_t Below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(random_() % bound); }

    char SomeByte()
    {
        // Bytes that mean something to the formats under test, as often as any other.
        static constexpr char kTokens[] = "\0\n\r\t ;(){}[]\":,.=-+@\\/0123456789$";
        if (Below(2))
            return kTokens[Below(sizeof kTokens - 1)];
        return static_cast<char>(Below(256));
    }

    void MutateOnce(std::string &input, const std::vector<std::string> &corpus)
    {
        const size_t at = Below(input.size() + 1);
        switch (Below(8)) {
        case 0: // flip a bit
            if (!input.empty())
                input[Below(input.size())] ^= static_cast<char>(1 << Below(8));
            break;
        case 1: // replace a byte
            if (!input.empty())
                input[Below(input.size())] = SomeByte();
            break;
        case 2: // insert bytes
            input.insert(at, 1 + Below(4), SomeByte());
            break;
        case 3: // erase a run
            if (!input.empty())
                input.erase(Below(input.size()), 1 + Below(16));
            break;
        case 4: { // repeat a run of the input
            if (input.empty())
                break;
            const size_t from = Below(input.size());
            const std::string run = input.substr(from, 1 + Below(64));
            input.insert(at, run);
            break;
        }
        case 5: // cut short
            input.resize(Below(input.size() + 1));
            break;
        case 6: { // splice in part of another corpus entry
            if (corpus.empty())
                break;
            const std::string &other = corpus[Below(corpus.size())];
            const size_t from = Below(other.size() + 1);
            input.insert(at, other.substr(from, Below(256)));
            break;
        }
        case 7: { // an extreme number where digits stood
            static constexpr const char *kNumbers[] = {"0", "-1", "4294967296", "9223372036854775807",
                "-9223372036854775808", "1e308", "99999999999999999999"};
            const size_t digit = input.find_first_of("0123456789", Below(input.size() + 1));
            if (digit == std::string::npos)
                break;
            const size_t end = input.find_first_not_of("0123456789", digit);
            input.replace(
                digit, (end == std::string::npos ? input.size() : end) - digit, kNumbers[Below(std::size(kNumbers))]);
            break;
        }
        }
    }

    std::mt19937_64 random_;
};

bool Option(const std::string &arg, const char *name, std::string &value)
{
    const std::string prefix = std::string("-") + name + "=";
    if (arg.rfind(prefix, 0) != 0)
        return false;
    value = arg.substr(prefix.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    double seconds = 0;
    long long runs = -1;
    uint64_t seed = 1;
    size_t maxLen = 1 << 20;
    std::vector<std::string> paths;
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        if (Option(arg, "max_total_time", value)) {
            seconds = std::strtod(value.c_str(), nullptr);
        } else if (Option(arg, "runs", value)) {
            runs = std::strtoll(value.c_str(), nullptr, 10);
        } else if (Option(arg, "seed", value)) {
            seed = std::strtoull(value.c_str(), nullptr, 10);
        } else if (Option(arg, "max_len", value)) {
            maxLen = std::strtoull(value.c_str(), nullptr, 10);
        } else if (Option(arg, "artifact_prefix", value)) {
            g_artifactPath = value + "crash-input";
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "fuzz driver: ignoring %s\n", arg.c_str());
        } else {
            paths.push_back(arg);
        }
    }
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, OnFatalSignal);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(SaveCurrentInput);

    const std::vector<std::string> corpus = ReadCorpus(paths);
    for (const std::string &input : corpus)
        Run(input);
    // With neither a time nor a count the corpus is replayed once, as libFuzzer does with files.
    if (runs < 0 && seconds <= 0)
        runs = 0;

    TMutator mutator(seed, maxLen);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long long done = 0;
    while ((runs < 0 || done < runs) && (seconds <= 0 || std::chrono::steady_clock::now() < deadline)) {
        Run(mutator.Mutate(corpus));
        ++done;
    }
    std::fprintf(stderr, "fuzz driver: %zu corpus inputs and %lld mutations (seed %llu), no failure\n", corpus.size(),
        done, static_cast<unsigned long long>(seed));
    return 0;
}
