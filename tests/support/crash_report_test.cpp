// A test that crashes leaves the stack it died on in its output, and so in
// CTest's log, with the functions named: whether it dies of an abort, of one
// of glibc's heap checks, of a bad pointer, or on a thread of its own. In the
// sanitizer build the sanitizers' own reports take the signals they handle and
// the heap errors they find; those must name the functions just the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

// Crashes are made through two named functions, so that a report shows a
// stack and not only the spot that faulted.
[[gnu::noinline]] void abortOnPurpose()
{
    std::abort();
}

// Not null: the undefined-behaviour sanitizer would report a null pointer
// before the fault, and the address sanitizer's report of the fault is wanted.
volatile std::uintptr_t unmapped = 16;

[[gnu::noinline]] void writeThroughBadPointer()
{
    *reinterpret_cast<int*>(unmapped) = 1;
}

[[gnu::noinline]] void freeTwice()
{
    int* volatile block = static_cast<int*>(std::malloc(sizeof(int) * 8));
    std::free(block);
    std::free(block);  // glibc's allocator, or the sanitizer's, notices this one
    asm volatile("");  // keeps the free from being a tail call that leaves no frame of ours
}

[[gnu::noinline]] void writeThroughBadPointerOnAnotherThread()
{
    std::thread(writeThroughBadPointer).join();
}

[[gnu::noinline]] void crashThrough(void (*crash)())
{
    crash();
    std::exit(0);  // not reached; keeps the call from being a tail call
}

struct Crash {
    const char* name;
    void (*crash)();
    const char* report;  // a regular expression for the whole report
};

#ifdef __SANITIZE_ADDRESS__
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

const Crash CRASHES[] = {
    {"abort", abortOnPurpose,
     SANITIZED ? "AddressSanitizer: ABRT on unknown address.*abortOnPurpose.*crashThrough"
               : "\\*\\*\\* crash: SIGABRT.*abortOnPurpose.*crashThrough"},
    {"bad pointer", writeThroughBadPointer,
     SANITIZED ? "AddressSanitizer: SEGV on unknown address.*writeThroughBadPointer.*crashThrough"
               : "\\*\\*\\* crash: SIGSEGV \\(a bad memory access\\) at address 0x10, on thread [0-9]+ "
                 "\\([^)]*, the main thread\\).*writeThroughBadPointer.*crashThrough"},
    {"double free", freeTwice,
     SANITIZED ? "AddressSanitizer: attempting double-free.*freeTwice.*crashThrough"
               : "double free detected.*\\*\\*\\* crash: SIGABRT.*freeTwice.*crashThrough"},
    // The report of a thread shows the thread's own stack, from the function it ran.
    {"another thread", writeThroughBadPointerOnAnotherThread,
     SANITIZED ? "AddressSanitizer: SEGV on unknown address.*T1.*writeThroughBadPointer"
               : "\\*\\*\\* crash: SIGSEGV [^\n]*, on thread [0-9]+ \\([^,)]*\\)\\. Its stack.*writeThroughBadPointer"},
};

TEST(CrashReport, ACrashingTestPrintsTheStackItDiedOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Crash& row : CRASHES) {
        SCOPED_TRACE(row.name);
        EXPECT_DEATH(crashThrough(row.crash), row.report);
    }
}

}  // namespace
