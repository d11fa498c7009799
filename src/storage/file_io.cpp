// Whole-file reading and atomic replacement on POSIX file descriptors, so
// that no failure throws and every step's result can be checked.
#include "storage/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <optional>
#include <system_error>

namespace storage {
namespace {

namespace fs = std::filesystem;

// How many links a path may pass through before it counts as a loop, as the
// kernel counts them.
constexpr int kMaxLinks = 40;

constexpr std::string_view kTemporarySuffix = ".tmp";

// Closes the descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { close(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and tells whether the close succeeded (it can report a
  // delayed write error).
  bool close() {
    if (fd_ < 0) return true;
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_;
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Reads at most `limit` + 1 bytes, so that a file that grew past the limit
// since it was looked at is seen to be too large.
FileRead read_bounded(int fd, std::size_t limit) {
  std::string content;
  char buffer[16384];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {FileRead::Status::unreadable, {}};
    if (got == 0) return {FileRead::Status::read, std::move(content)};
    content.append(buffer, static_cast<std::size_t>(got));
    if (content.size() > limit) return {FileRead::Status::too_large, {}};
  }
}

// What a path finally names once its symbolic links are followed: the path
// of the file or of the place where a link points to nothing yet.
struct Target {
  fs::path path;
  std::optional<struct stat> info;  // nothing when nothing is there
};

// Follows the links one by one (a relative link from its own directory), so
// that a link to nothing still names the place its target would take.
// Nothing for a loop or a link that cannot be read.
std::optional<Target> follow_links(const fs::path& path) {
  fs::path current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info;
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno == ENOENT) return Target{current, std::nullopt};
      return std::nullopt;
    }
    if (!S_ISLNK(info.st_mode)) return Target{current, info};
    std::error_code error;
    const fs::path text = fs::read_symlink(current, error);
    if (error) return std::nullopt;
    current = text.is_absolute() ? text : current.parent_path() / text;
  }
  return std::nullopt;
}

// A name in the target's directory that no other writer uses: the process id
// and a counter, created with O_EXCL so that a left-over file is never reused.
fs::path temporary_name(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  fs::path name = target;
  name += "." + std::to_string(::getpid()) + "." + std::to_string(counter++) +
          std::string(kTemporarySuffix);
  return name;
}

// Whether `temporary_name` made the name for the file named `target_name`:
// the name, ".", a process id, ".", a counter, ".tmp".
bool temporary_of(std::string_view name, std::string_view target_name) {
  if (name.size() < target_name.size() + kTemporarySuffix.size() ||
      !name.starts_with(target_name) || !name.ends_with(kTemporarySuffix))
    return false;
  name.remove_prefix(target_name.size());
  name.remove_suffix(kTemporarySuffix.size());
  if (!name.starts_with('.')) return false;
  name.remove_prefix(1);
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  const auto digits = [](std::string_view text, std::size_t most) {
    return !text.empty() && text.size() <= most &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return digits(name.substr(0, dot), 9) && digits(name.substr(dot + 1), 10);
}

// Removes the temporary files of the file at `file` from its own directory.
// The process id in a name tells nothing: after a crash and a restart of the
// machine it often belongs to another program.
void remove_stale_temporaries_beside(const fs::path& file) {
  const std::string name = file.filename().string();
  std::error_code error;
  for (fs::directory_iterator entry(file.parent_path(), error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string entry_name = entry->path().filename().string();
    if (!temporary_of(entry_name, name)) continue;
    struct stat info;
    // Only plain files: a link or a directory of that name is nothing we made.
    if (::lstat(entry->path().c_str(), &info) == 0 && S_ISREG(info.st_mode))
      ::unlink(entry->path().c_str());
  }
}

// Makes the rename itself durable; a failure only weakens that.
void sync_directory(const fs::path& directory) {
  Descriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

}  // namespace

FileRead read_file(const fs::path& path, std::size_t limit) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0)
    return {errno == ENOENT ? FileRead::Status::missing : FileRead::Status::unreadable, {}};
  if (!S_ISREG(info.st_mode)) return {FileRead::Status::not_regular, {}};
  if (static_cast<std::uintmax_t>(info.st_size) > limit) return {FileRead::Status::too_large, {}};

  // Something else may have taken the path's place since: O_NONBLOCK keeps a
  // FIFO from blocking the open, and the descriptor is checked again.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid())
    return {errno == ENOENT ? FileRead::Status::missing : FileRead::Status::unreadable, {}};
  if (::fstat(fd.get(), &info) != 0) return {FileRead::Status::unreadable, {}};
  if (!S_ISREG(info.st_mode)) return {FileRead::Status::not_regular, {}};
  return read_bounded(fd.get(), limit);
}

Replaced replace_file(const fs::path& path, std::string_view bytes) {
  // Writing through a symbolic link (a configuration kept elsewhere and
  // linked in) must replace the linked file, not the link; a link to a
  // device or a FIFO must leave that alone.
  const std::optional<Target> target = follow_links(path);
  if (!target) return Replaced::not_regular;
  if (target->info && !S_ISREG(target->info->st_mode)) return Replaced::not_regular;

  const mode_t mode = 0666;  // narrowed by the umask, as for any new file
  fs::path temporary;
  int raw = -1;
  for (int attempt = 0; attempt < 8 && raw < 0; ++attempt) {
    temporary = temporary_name(target->path);
    raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (raw < 0 && errno != EEXIST) return Replaced::failed;
  }
  if (raw < 0) return Replaced::failed;
  Descriptor fd(raw);

  // The old mode stays, and so does the new file's under the umask, but a
  // file its owner could not read back would be lost at the next start.
  // Setting the mode is best effort: the new content matters more.
  struct stat created;
  mode_t kept = target->info ? target->info->st_mode
                             : (::fstat(fd.get(), &created) == 0 ? created.st_mode : mode);
  (void)::fchmod(fd.get(), (kept & 07777) | S_IRUSR | S_IWUSR);

  bool written = write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  written = fd.close() && written;
  if (!written || ::rename(temporary.c_str(), target->path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return Replaced::failed;
  }
  sync_directory(target->path.parent_path());
  return Replaced::done;
}

bool move_aside(const fs::path& path, const fs::path& aside) {
  if (::rename(path.c_str(), aside.c_str()) == 0) return true;
  return errno == ENOENT;
}

void remove_stale_temporaries(const fs::path& path) {
  remove_stale_temporaries_beside(path);
  // A link's writes go to its target's directory.
  const std::optional<Target> target = follow_links(path);
  if (target && target->path != path) remove_stale_temporaries_beside(target->path);
}

}  // namespace storage
