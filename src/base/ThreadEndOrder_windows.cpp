// At a thread's end the runtime of MinGW-w64's GCC runs two lists of cleanups, in the order the lists were
// first made: the C++ runtime's destructors of the thread's thread_local objects, and libgcc's emulated
// thread-local storage, which frees the memory of those objects. Made the other way round, as the first use
// of any thread_local makes them, every such destructor runs on freed memory (GCC bug 80816). Qt's own
// library has them: the JIT stack of QRegularExpression, which Qt's PostgreSQL driver matches with on the
// journal's delivery thread, so that the end of the thread crashed on a pointer read from freed memory, now
// and then, as the heap had reused it. The C++ runtime's list is made here, before anything in the program
// uses a thread_local: the destructors then run while their objects' memory is still there.
//
// The list is the C++ runtime DLL's (libstdc++-6.dll), the one Qt's DLLs register their thread_local
// objects with. MinGW-w64's start-up code links a __cxa_thread_atexit of its own into every program, whose
// list holds the program's objects only and is not ordered against libgcc's storage: a plain call here made
// that one, the DLL's list was then made later by Qt, after libgcc's, and the served lesson's thread
// crashed at its end now and then. Hence the import, asked for by name.
//
// Linked into every program of the base through the linker's --undefined (src/base/CMakeLists.txt), and run
// before the program's other static constructors; the libraries' own start-up uses no thread_local.

extern "C" __declspec(dllimport) int __cxa_thread_atexit(
    void (*destructor)(void *), void *object, void *library);
extern "C" void *__dso_handle;

namespace {

void Nothing(void *) { }

struct ThreadEndOrder {
    ThreadEndOrder() { __cxa_thread_atexit(Nothing, nullptr, &__dso_handle); }
};

__attribute__((init_priority(101))) const ThreadEndOrder Order;

} // namespace

// What the linker is told to pull in.
extern "C" const int testmark_thread_end_order = 0;
