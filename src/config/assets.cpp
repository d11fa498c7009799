// The packaged start-page files: lookup by key, Brotli decompression on
// every request, and the script hashes of the content security policy.
#include <brotli/decode.h>

#include <algorithm>

#include "config/config.h"

namespace config {
namespace {

// Decompresses one complete Brotli stream; nothing for a damaged or
// truncated stream.
std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stream) {
  struct Decoder {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    ~Decoder() { BrotliDecoderDestroyInstance(state); }
  } decoder;
  if (!decoder.state) return std::nullopt;

  std::vector<std::uint8_t> output;
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  while (true) {
    std::size_t available_out = 0;
    auto result = BrotliDecoderDecompressStream(decoder.state, &available_in, &next_in,
                                                &available_out, nullptr, nullptr);
    // With no output buffer the decoder keeps its output; take it in chunks.
    while (BrotliDecoderHasMoreOutput(decoder.state)) {
      std::size_t size = 0;
      const std::uint8_t* chunk = BrotliDecoderTakeOutput(decoder.state, &size);
      output.insert(output.end(), chunk, chunk + size);
    }
    if (result == BROTLI_DECODER_RESULT_SUCCESS)
      return available_in == 0 ? std::optional(std::move(output)) : std::nullopt;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // An error, or input that ended before the stream did.
    return std::nullopt;
  }
}

}  // namespace

Assets::Assets(std::span<const File> files, std::vector<std::string> global_script_hashes,
               std::map<std::string, std::vector<std::string>> inline_script_hashes)
    : files_(files),
      global_script_hashes_(std::move(global_script_hashes)),
      inline_script_hashes_(std::move(inline_script_hashes)) {}

std::optional<std::vector<std::uint8_t>> Assets::get(std::string_view key) const {
  const auto found =
      std::find_if(files_.begin(), files_.end(), [&](const File& file) { return file.key == key; });
  if (found == files_.end()) return std::nullopt;
  return decompress(found->brotli);
}

std::vector<std::string> Assets::script_hashes(std::string_view key) const {
  auto hashes = global_script_hashes_;
  if (auto inline_hashes = inline_script_hashes_.find(std::string(key));
      inline_hashes != inline_script_hashes_.end())
    hashes.insert(hashes.end(), inline_hashes->second.begin(), inline_hashes->second.end());
  return hashes;
}

// The packaged pages carry no inline styles, so there is nothing to hash.
std::vector<std::string> Assets::style_hashes(std::string_view) const { return {}; }

}  // namespace config
