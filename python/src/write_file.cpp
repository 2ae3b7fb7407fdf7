/*
 * Lends the records of the Python headers to one harlib file image, writes it, and gives them
 * back. WriteFile first rejects bookkeeping names and repeated objects. It then adds the history
 * and lends each record through LentHeaders, whose destructor restores the saved fields and
 * returns every record to its owner, also when WriteHarFile fails or something throws. The write
 * runs with the interpreter released and harlib's mutex held, and its status is checked only after
 * the records are back.
 */
#include "write_file.hpp"

#include "har_error.hpp"
#include "harlib/har_bookkeeping.hpp"
#include "harlib/har_write.hpp"
#include "harlib/header_name.hpp"
#include "harlib/time_text.hpp"
#include "harlib_lock.hpp"

#include <algorithm>
#include <pybind11/pybind11.h>
#include <utility>

namespace py = pybind11;

namespace tarnex_py {
namespace {

constexpr std::string_view ProgramName = "tarnex Python module";

// What WriteHarFile changes in the headers of its image (normalised names, set names of unknown sets,
// the storage chosen); restored so that writing leaves the Python objects as they were.
struct LentHeader {
    HeaderObject* owner;
    std::string name;
    har::REDetails details;
    std::string storage;
};

// Relies on image_.Headers holding just the lent records in lending order: Lend pushes to both
// lists together, and the destructor pairs them by index.
class LentHeaders {
  public:
    explicit LentHeaders(har::HarFileRec& image) : image_(image) {}
    ~LentHeaders() {
        for (std::size_t i = 0; i < lent_.size(); ++i) {
            har::HeaderPtr record = std::move(image_.Headers[i]);
            record->Name = std::move(lent_[i].name);
            record->RE = std::move(lent_[i].details);
            record->StoreMethod = std::move(lent_[i].storage);
            lent_[i].owner->TakeBack(std::move(record));
        }
    }
    LentHeaders(const LentHeaders&) = delete;
    LentHeaders& operator=(const LentHeaders&) = delete;

    void Lend(HeaderObject& owner) {
        const har::HeaderRec& record = owner.record();
        // The fields are copied while record still refers to the owner's record, before
        // owner.Lend() hands that record to the image.
        lent_.push_back({&owner, record.Name, record.RE, record.StoreMethod});
        image_.Headers.push_back(owner.Lend());
    }

  private:
    har::HarFileRec& image_;
    std::vector<LentHeader> lent_;
};

} // namespace

void WriteFile(const std::string& path, const std::vector<HeaderObject*>& headers, bool fujitsu,
               const std::vector<std::string>& history) {
    har::HarFileRec image;
    image.IsFujitsu = fujitsu;
    ThrowIfFailed(har::AddHistoryLines(image, history));
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const std::string name = har::NormHeaderName(headers[i]->record().Name);
        if (image.SpecialSlot(name) != nullptr)
            throw py::value_error("header " + name.substr(0, name.find_last_not_of(' ') + 1) +
                                  " is written by the library itself; give history lines as history=");
        // Compares objects, not names: [a, b, a] fails at the third entry, while two distinct
        // headers of one name pass.
        if (std::find(headers.begin(), headers.begin() + std::ptrdiff_t(i), headers[i]) !=
            headers.begin() + std::ptrdiff_t(i))
            throw py::value_error("header " + name + " is listed twice");
    }
    har::Status written = har::Status::ok();
    {
        // Locals leave in reverse order: the mutex is unlocked and the interpreter retaken before
        // lent gives the records back.
        LentHeaders lent(image);
        for (HeaderObject* header : headers)
            lent.Lend(*header);
        const std::string time_text = har::LocalDateTimeText();
        py::gil_scoped_release unlocked;
        const std::lock_guard<std::mutex> one_file_at_a_time(HarlibMutex());
        written = har::WriteHarFile(path, ProgramName, time_text, image);
    }
    ThrowIfFailed(written);
}

} // namespace tarnex_py
