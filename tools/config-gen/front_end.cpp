// Compressing and hashing the start-page files.
#include "front_end.h"

#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

namespace gen {
namespace {

common::Result<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return common::Error{"cannot read " + file.string()};
  // Binary mode keeps the bytes as stored, so the hashes and the compressed data match the file
  // exactly.
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Only ASCII letters are folded; every other byte compares as it is.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Finds the needle from `from` on, ignoring ASCII case.
std::size_t find_ignoring_case(std::string_view text, std::string_view needle, std::size_t from) {
  // `from` must not exceed text.size(); inline_scripts passes a position from read_start_tag,
  // which never goes past the end.
  const auto found =
      std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(),
                  needle.end(), [](char a, char b) { return lower(a) == lower(b); });
  return found == text.end() ? std::string_view::npos
                             : static_cast<std::size_t>(found - text.begin());
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return lower(a) == lower(b); });
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Reads the attributes of a start tag from just after its name up to its
// ">"; answers the position after the ">" and whether "src" was among them.
std::pair<std::size_t, bool> read_start_tag(std::string_view html, std::size_t at) {
  bool has_src = false;
  while (at < html.size()) {
    const char c = html[at];
    if (c == '>') return {at + 1, has_src};
    if (is_space(c) || c == '/') {
      ++at;
      continue;
    }
    const auto name_start = at;
    // The attribute name runs to whitespace, "=", ">" or "/"; it is lower-cased below so "SRC"
    // counts as "src".
    while (at < html.size() && !is_space(html[at]) && html[at] != '=' && html[at] != '>' &&
           html[at] != '/')
      ++at;
    std::string name(html.substr(name_start, at - name_start));
    std::transform(name.begin(), name.end(), name.begin(), lower);
    if (name == "src") has_src = true;
    while (at < html.size() && is_space(html[at])) ++at;
    if (at < html.size() && html[at] == '=') {
      ++at;
      while (at < html.size() && is_space(html[at])) ++at;
      // A quoted value may hold ">" or spaces, so it is skipped to its matching quote; an unclosed
      // quote runs to the end of the document.
      if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
        const auto close = html.find(html[at], at + 1);
        at = close == std::string_view::npos ? html.size() : close + 1;
      } else {
        while (at < html.size() && !is_space(html[at]) && html[at] != '>') ++at;
      }
    }
  }
  // Without a ">" the tag runs to the end, so the script's content is empty.
  return {html.size(), has_src};
}

}  // namespace

std::string script_hash(std::string_view bytes) {
  // The SHA-256 digest is 32 bytes, so its Base64 is 44 characters, wrapped in the quoted form a
  // Content-Security-Policy script source takes.
  std::unique_ptr<GChecksum, decltype(&g_checksum_free)> checksum(g_checksum_new(G_CHECKSUM_SHA256),
                                                                  g_checksum_free);
  g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(bytes.data()),
                    static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum.get(), digest, &length);
  std::unique_ptr<gchar, decltype(&g_free)> base64(g_base64_encode(digest, length), g_free);
  return "'sha256-" + std::string(base64.get()) + "'";
}

std::vector<std::string> inline_scripts(std::string_view html) {
  std::vector<std::string> scripts;
  std::size_t at = 0;
  while (at < html.size()) {
    const auto tag = html.find('<', at);
    if (tag == std::string_view::npos) break;
    // Comments are skipped whole, so a "<script>" inside one is not counted.
    if (html.substr(tag, 4) == "<!--") {
      const auto end = html.find("-->", tag + 4);
      at = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    // name_end is the index just past "<script"; the character there must be whitespace, ">" or
    // "/", so "<scripts>" or a tag cut off at the end is passed over.
    const auto name_end = tag + 7;
    if (!starts_with_ignoring_case(html.substr(tag), "<script") || name_end >= html.size() ||
        !(is_space(html[name_end]) || html[name_end] == '>' || html[name_end] == '/')) {
      at = tag + 1;
      continue;
    }
    const auto [content_start, has_src] = read_start_tag(html, name_end);
    const auto close = find_ignoring_case(html, "</script", content_start);
    // An unclosed script runs to the end of the document.
    const auto content_end = close == std::string_view::npos ? html.size() : close;
    if (!has_src) scripts.emplace_back(html.substr(content_start, content_end - content_start));
    // Resuming at the closing tag is enough: "</script" does not start with "<script", so the next
    // pass steps past it.
    at = content_end;
  }
  return scripts;
}

std::vector<std::uint8_t> brotli_compress(std::string_view bytes) {
  std::vector<std::uint8_t> output(
      std::max<std::size_t>(BrotliEncoderMaxCompressedSize(bytes.size()), 64));
  std::size_t size = output.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                             &size, output.data()))
    return {};
  output.resize(size);
  return output;
}

common::Result<FrontEnd> scan_front_end(const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, std::filesystem::path>> found;
  std::error_code error;
  // The error_code forms of the iterator and of increment stop the loop at the first listing error
  // instead of throwing.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file())
      found.emplace_back("/" + it->path().lexically_relative(folder).generic_string(), it->path());
  if (error) return common::Error{"cannot list " + folder.string() + ": " + error.message()};
  // Sorting by key puts files and global_script_hashes in key order, independent of the directory
  // listing order.
  std::sort(found.begin(), found.end());

  FrontEnd front_end;
  for (const auto& [key, path] : found) {
    auto bytes = read_file(path);
    if (!bytes) return common::Error{bytes.error()};
    if (ends_with(key, ".js")) front_end.global_script_hashes.push_back(script_hash(bytes.value()));
    if (ends_with(key, ".html")) {
      // operator[] creates the entry first, so a page without inline scripts still gets an empty
      // list.
      auto& hashes = front_end.inline_script_hashes[key];
      for (const auto& script : inline_scripts(bytes.value()))
        hashes.push_back(script_hash(script));
    }
    auto compressed = brotli_compress(bytes.value());
    if (compressed.empty()) return common::Error{"cannot compress " + path.string()};
    front_end.files.push_back({key, std::move(compressed)});
  }
  // An empty folder is an error rather than an empty package.
  if (front_end.files.empty()) return common::Error{folder.string() + " holds no files"};
  return front_end;
}

}  // namespace gen
