#pragma once
// harlib reads and writes records through one process-wide buffer, so only one file may be read or
// written at a time. Python threads run on while a file is read or written (the interpreter is
// released), so every such call holds this lock; take it only without holding the interpreter.
#include <mutex>

namespace tarnex_py {

inline std::mutex& HarlibMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace tarnex_py
