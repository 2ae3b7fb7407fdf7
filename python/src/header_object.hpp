#pragma once
// tarnex.Header: one header owning harlib's own HeaderRec. The arrays handed to Python are views of
// the storage in that record, so the record lives exactly as long as the Python object does (every
// view keeps the object alive as its base).
#include "harlib/header_rec.hpp"

#include <memory>

namespace tarnex_py {

class HeaderObject {
  public:
    explicit HeaderObject(har::HeaderPtr record);

    // The record; throws while it is lent to the writer (only another thread could see that).
    har::HeaderRec& record();
    const har::HeaderRec& record() const;

    // Hands the record to a file image for the length of one write and takes it back afterwards.
    // The record is moved, never copied, so the views handed out before stay valid.
    har::HeaderPtr Lend();
    void TakeBack(har::HeaderPtr record) noexcept;
    bool is_lent() const noexcept { return !record_; }

  private:
    har::HeaderPtr record_;
};

} // namespace tarnex_py
