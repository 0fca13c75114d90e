/*
 * Decodes a Brotli stream in one call into a buffer sized from the table entry.
 */
#include "brotli_body.h"

#include <brotli/decode.h>

namespace quillo::config {

Result<std::string> decompress_body(const AssetEntry& entry) {
  std::string out(entry.size, '\0');
  // In: the room in out. Back: the bytes written, which a shorter stream leaves below entry.size.
  size_t decoded = out.size();
  const BrotliDecoderResult result = BrotliDecoderDecompress(
      entry.compressed.size(), entry.compressed.data(), &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return Error{"brotli stream does not decode"};
  if (decoded != entry.size) return Error{"decoded size differs from the table"};
  return out;
}

}  // namespace quillo::config
