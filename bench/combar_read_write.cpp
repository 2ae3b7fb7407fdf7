// The reference for the Combar benchmark: the time to read a file whole with ReadHarFile, and the time
// to write another file (Combar's output) with WriteHarFile.
// Usage: combar_read_write OLD.HAR NEW.HAR SCRATCH.HAR
// prints "read_wall write_wall read_cpu write_cpu" in seconds (CPU: user and system time of the process).

#include "harlib/har_read.hpp"
#include "harlib/har_write.hpp"
#include "harlib/time_text.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: combar_read_write OLD.HAR NEW.HAR SCRATCH.HAR\n";
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const auto c0 = std::clock();
    const auto t0 = Clock::now();
    {
        har::HarFilePtr old;
        if (auto st = har::ReadHarFile(argv[1], old); !st) {
            std::cerr << st.message() << "\n";
            return 1;
        }
    }
    const auto t1 = Clock::now();
    const auto c1 = std::clock();
    har::HarFilePtr out;
    if (auto st = har::ReadHarFile(argv[2], out); !st) {
        std::cerr << st.message() << "\n";
        return 1;
    }
    out->IsFujitsu = true;
    const auto c2 = std::clock();
    const auto t2 = Clock::now();
    if (auto st = har::WriteHarFile(argv[3], "Combar", har::LocalDateTimeText(), *out); !st) {
        std::cerr << st.message() << "\n";
        return 1;
    }
    const auto t3 = Clock::now();
    const auto c3 = std::clock();
    const std::chrono::duration<double> read = t1 - t0;
    const std::chrono::duration<double> write = t3 - t2;
    std::printf("%.2f %.2f %.2f %.2f\n", read.count(), write.count(), double(c1 - c0) / CLOCKS_PER_SEC,
                double(c3 - c2) / CLOCKS_PER_SEC);
    return 0;
}
