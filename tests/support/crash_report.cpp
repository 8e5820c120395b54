// Compiled into every test program: a test that dies of a fatal signal (an
// abort, glibc's heap checks, a bad pointer, an illegal instruction) first
// prints the stack of the thread that died, symbolised, to stderr. CTest puts
// a failed test's output in the log, so a crash in CI says where it happened
// instead of just "Subprocess aborted".
//
// The handler runs in a process that may have a corrupted heap, or may have
// died inside malloc holding its locks: it allocates nothing after start-up,
// and it runs addr2line (binutils, there wherever the compiler is) through
// vfork, which takes none of the locks fork's handlers take.
//
// Handlers already installed are kept: in the sanitizer build the sanitizers
// handle all five signals, and their reports say more than this one.
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

extern char** environ;

namespace {

constexpr int MAX_FRAMES = 100;

char addr2line[512];           // its full path, or empty when there is none
char alternateStack[1 << 16];  // for a main thread that died of running out of stack
std::atomic<bool> reporting{false};

// Async-signal-safe output: write(2) and hand-made numbers.
void say(const char* text)
{
    std::size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t written = write(STDERR_FILENO, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void formatHex(std::uintptr_t value, char* out)
{
    char digits[2 * sizeof value + 1];
    int count = 0;
    do {
        digits[count++] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value != 0);
    *out++ = '0';
    *out++ = 'x';
    while (count > 0) *out++ = digits[--count];
    *out = '\0';
}

void sayHex(std::uintptr_t value)
{
    char text[2 * sizeof value + 3];
    formatHex(value, text);
    say(text);
}

void sayDecimal(long value)
{
    char digits[24];
    int count = 0;
    if (value < 0) {
        say("-");
        value = -value;
    }
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char text[24];
    for (int i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
    text[count] = '\0';
    say(text);
}

const char* signalName(int number)
{
    switch (number) {
    case SIGABRT:
        return "SIGABRT (an abort: a failed check in the C library, a std::terminate, an abort())";
    case SIGSEGV:
        return "SIGSEGV (a bad memory access)";
    case SIGBUS:
        return "SIGBUS (a bad memory access)";
    case SIGFPE:
        return "SIGFPE (an arithmetic fault)";
    case SIGILL:
        return "SIGILL (an illegal instruction, or a trap the compiler put in)";
    default:
        return "a fatal signal";
    }
}

// Where in its file an address lies, the way addr2line wants it: an offset into
// a position-independent object, the address itself in one loaded where it was
// linked.
std::uintptr_t fileAddress(const Dl_info& info, std::uintptr_t address)
{
    const auto* header = static_cast<const Elf64_Ehdr*>(info.dli_fbase);
    const bool fixed = header != nullptr && header->e_type == ET_EXEC;
    return fixed ? address : address - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}

// Prints "function at file:line" (with the functions inlined there) for one
// address of one loaded file to stderr, or nothing when addr2line cannot be run.
bool symbolise(const char* file, std::uintptr_t address)
{
    if (addr2line[0] == '\0') return false;
    char where[2 * sizeof address + 3];
    formatHex(address, where);
    const char* argv[] = {addr2line, "-C", "-f", "-i", "-p", "-e", file, where, nullptr};
    const pid_t child = vfork();
    if (child == 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);  // the report goes where the test's errors go
        execve(addr2line, const_cast<char* const*>(argv), environ);
        _exit(127);
    }
    if (child < 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void reportCrash(int number, siginfo_t* info, void*)
{
    // A second thread dying at the same time waits for the first one's report
    // to end the process.
    if (reporting.exchange(true)) {
        for (;;) pause();
    }
    char threadName[17] = {};
    prctl(PR_GET_NAME, threadName, 0, 0, 0);
    say("\n*** crash: ");
    say(signalName(number));
    if (number == SIGSEGV || number == SIGBUS) {
        say(" at address ");
        sayHex(reinterpret_cast<std::uintptr_t>(info->si_addr));
    }
    say(", on thread ");
    sayDecimal(static_cast<long>(syscall(SYS_gettid)));
    say(" (");
    say(threadName);
    say(getpid() == static_cast<pid_t>(syscall(SYS_gettid)) ? ", the main thread" : "");
    say("). Its stack, innermost first (in a library without symbols, the nearest exported name):\n");

    void* frames[MAX_FRAMES];
    const int count = backtrace(frames, MAX_FRAMES);
    for (int i = 0; i < count; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        say("  #");
        sayDecimal(i);
        say(" ");
        sayHex(address);
        // A return address points past its call: look up the call itself.
        Dl_info where{};
        if (dladdr(reinterpret_cast<void*>(address - 1), &where) == 0 || where.dli_fname == nullptr) {
            say(" (in no loaded file: generated code)\n");
            continue;
        }
        const std::uintptr_t inFile = fileAddress(where, address - 1);
        say(" ");
        say(where.dli_fname);
        say("+");
        sayHex(inFile);
        say("\n      ");
        const char* file = where.dli_fname[0] != '\0' ? where.dli_fname : "/proc/self/exe";
        if (!symbolise(file, inFile)) {
            say(where.dli_sname != nullptr ? where.dli_sname : "??");
            say("\n");
        }
    }
    say("*** end of the crash report\n");

    // Die of the same signal, as if nothing had caught it.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(number);
    _exit(128 + number);
}

void findAddr2line()
{
    const char* path = std::getenv("PATH");
    if (path == nullptr) path = "/usr/bin:/bin";
    while (*path != '\0') {
        const char* end = std::strchr(path, ':');
        const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - path) : std::strlen(path);
        if (length > 0 && length + sizeof "/addr2line" < sizeof addr2line) {
            std::memcpy(addr2line, path, length);
            std::memcpy(addr2line + length, "/addr2line", sizeof "/addr2line");
            if (access(addr2line, X_OK) == 0) return;
        }
        path += length + (end != nullptr ? 1 : 0);
    }
    addr2line[0] = '\0';
}

struct InstallCrashReport {
    InstallCrashReport()
    {
        findAddr2line();
        // The first backtrace loads the unwinder, which allocates: do it now.
        void* warmUp[2];
        backtrace(warmUp, 2);

        // Unless a sanitizer has given the thread one already.
        stack_t stack{};
        if (sigaltstack(nullptr, &stack) == 0 && (stack.ss_flags & SS_DISABLE) != 0) {
            stack.ss_sp = alternateStack;
            stack.ss_size = sizeof alternateStack;
            stack.ss_flags = 0;
            sigaltstack(&stack, nullptr);
        }

        for (int number : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
            struct sigaction current {};
            if (sigaction(number, nullptr, &current) != 0) continue;
            if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
            struct sigaction handler {};
            handler.sa_sigaction = reportCrash;
            sigemptyset(&handler.sa_mask);
            handler.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigaction(number, &handler, nullptr);
        }
    }
};

const InstallCrashReport installed;

}  // namespace
