// The image troubles noted while an object of this kind lives: it is the
// process-wide observer until it goes.
#pragma once

#include "platform/Images.h"

#include <string>
#include <vector>

namespace zv::test {

class TroubleNotes {
 public:
  struct Note {
    ImageTrouble trouble;
    std::u16string path;
    std::string why;
    bool operator==(const Note&) const = default;
  };
  std::vector<Note> notes;

  TroubleNotes() {
    SetImageTroubleObserver([this](ImageTrouble trouble, std::u16string_view path,
                                   const std::string& why) {
      notes.push_back({trouble, std::u16string(path), why});
    });
  }
  ~TroubleNotes() { SetImageTroubleObserver(nullptr); }
  TroubleNotes(const TroubleNotes&) = delete;
  TroubleNotes& operator=(const TroubleNotes&) = delete;
};

}  // namespace zv::test
