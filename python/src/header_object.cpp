/*
 * Owns one header record and lends it by moving the pointer, so record() throws while it is away
 * and TakeBack restores it.
 */
#include "header_object.hpp"

#include <stdexcept>
#include <utility>

namespace tarnex_py {

// A null record is refused here, so an empty pointer later means only that the record is lent.
HeaderObject::HeaderObject(har::HeaderPtr record) : record_(std::move(record)) {
    if (!record_) throw std::logic_error("tarnex: a header needs a record");
}

har::HeaderRec& HeaderObject::record() {
    if (!record_) throw std::runtime_error("the header is being written");
    return *record_;
}

const har::HeaderRec& HeaderObject::record() const {
    if (!record_) throw std::runtime_error("the header is being written");
    return *record_;
}

// Leaves the object empty until TakeBack.
har::HeaderPtr HeaderObject::Lend() {
    return std::move(record_);
}

void HeaderObject::TakeBack(har::HeaderPtr record) noexcept {
    record_ = std::move(record);
}

} // namespace tarnex_py
