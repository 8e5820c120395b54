// Linked into every program of a sanitizer build: defaults that make the
// sanitizers report only on our own code.
extern "C" {

// Allocations the system's graphics, windowing and desktop-bus libraries keep
// until the process ends are not ours to free.
const char* __lsan_default_suppressions()
{
    return "leak:libGLX_mesa.so\n"
           "leak:libGLX.so\n"
           "leak:libGL.so\n"
           "leak:libglapi.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libX11.so\n"
           "leak:libxcb\n"
           "leak:libSDL2\n"
           "leak:libdbus-1.so\n"
           "leak:libfontconfig\n";
}

// The list of suppressions that matched, printed at every exit, would follow the
// game's one-line message on stderr; a real leak is still reported in full.
const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

// Mesa loads its driver with dlopen, and the driver's thread-local storage
// sometimes leaves the address sanitizer's record of dynamic TLS blocks with
// a bogus range; the leak check at exit then crashes scanning it. The leak
// check does not need that record.
// An abort (a failed check in a library, std::terminate) or an illegal
// instruction gets a report with its stack like any other fatal signal.
const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0:handle_abort=1:handle_sigill=1";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

}  // extern "C"
