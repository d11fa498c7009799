// Whole-file reading and atomic replacement, without exceptions, for a file
// that only ever should be a small regular file: whatever else stands at its
// path (a device, a FIFO, a directory, a link to one of them) is neither read
// nor replaced.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace storage {

struct FileRead {
  enum class Status {
    read,         // `bytes` holds the whole content
    missing,      // nothing there, or a link to nothing
    not_regular,  // a directory, device, FIFO or socket (or a link to one)
    too_large,    // a regular file beyond the limit; not read
    unreadable,   // there, but reading it failed (no permission, for instance)
  };
  Status status;
  std::string bytes;
};

// The whole content of the file at the path (links followed) if it is a
// regular file of at most `limit` bytes. Opening never blocks, so a FIFO does
// not hang the caller, and nothing but a regular file is read from.
FileRead read_file(const std::filesystem::path& path, std::size_t limit);

enum class Replaced {
  done,         // the new content is in place
  failed,       // the write failed; the old content stands
  not_regular,  // the path or its link target is neither a regular file nor
                // absent, so nothing was written
};

// Replaces the file by the bytes so that a reader sees either the old or the
// new content, never a part: the bytes go to a fresh file in the same
// directory, are flushed to disk and renamed over the target. A symbolic
// link is written through to its target when that is a regular file or does
// not exist yet. The mode of an existing file is kept, but the owner may
// always read and write the file written.
Replaced replace_file(const std::filesystem::path& path, std::string_view bytes);

// Renames whatever stands at `path` (a link as a link) to `aside`, replacing
// what was there. Answers true when the path is free afterwards, also when
// nothing stood there.
bool move_aside(const std::filesystem::path& path, const std::filesystem::path& aside);

// Removes the temporary files that `replace_file` leaves beside the path's
// target when a process ends during a write, whichever process made them.
// Only for a caller that is the file's only writer: the app is, once it loads
// the file (a second launch hands over before it would).
void remove_stale_temporaries(const std::filesystem::path& path);

}  // namespace storage
