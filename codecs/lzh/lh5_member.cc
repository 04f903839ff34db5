#include "codecs/lzh/lh5_member.h"

#include <vector>

#include "codecs/crc.h"
#include "codecs/member.h"
#include "platform/host/host_file.h"

namespace codecs {

namespace {

constexpr size_t kDrainAt = size_t{1} << 16;
// A file whose first this many bytes do not shrink is taken for one that packing
// will not shrink (data packed already): it is stored without packing the rest.
constexpr uint64_t kShrinkProbe = uint64_t{1} << 17;

struct Read {
  uint64_t size = 0;
  uint16_t crc = 0;
};

// Reads the file once, handing each piece to `each` after counting it.
template <typename Each>
bool ReadCounted(const std::string& path, Read* read, Each each, std::string* error) {
  *read = Read{};
  return ReadFileInPieces(
      path,
      [&](const uint8_t* bytes, size_t size) {
        read->size += size;
        read->crc = Crc16(bytes, size, read->crc);
        each(bytes, size);
      },
      error);
}

}  // namespace

bool WriteLh5Data(dos::PendingHostFile& out, Lh5Encoder& encoder, const std::string& path, Lh5Ending ending,
                  bool mayStore, Lh5Data* data, std::string* error) {
  const uint64_t dataAt = out.Size();
  std::vector<uint8_t> packed;
  bool written = true;
  bool givenUp = false;
  encoder.Start(ending, &packed);
  Read read;
  const bool ok = ReadCounted(
      path, &read,
      [&](const uint8_t* bytes, size_t size) {
        if (givenUp) return;
        encoder.Put(bytes, size);
        if (mayStore && read.size >= kShrinkProbe && read.size - size < kShrinkProbe) givenUp = encoder.NotShrinking();
        // Until the probe has spoken the packed bytes stay here: a file that will be
        // stored costs no write and no rewind.
        const bool probing = mayStore && read.size < kShrinkProbe;
        if (packed.size() >= kDrainAt && written && !probing && !givenUp) {
          written = out.Write(packed.data(), packed.size(), error);
          packed.clear();
        }
      },
      error);
  if (!ok || !written) return false;
  if (!givenUp) encoder.Finish();
  *data = Lh5Data{read.size, out.Size() - dataAt + packed.size(), read.crc, false};
  const bool store = mayStore && (givenUp || read.size == 0 || data->packedSize >= read.size);
  if (!store && read.size > 0) return out.Write(packed.data(), packed.size(), error);
  if (out.Size() != dataAt && !out.Rewind(dataAt, error)) return false;
  data->packedSize = 0;
  data->stored = store;
  if (!store) return true;
  Read again;
  written = true;
  if (!ReadCounted(
          path, &again,
          [&](const uint8_t* bytes, size_t size) { written = written && out.Write(bytes, size, error); }, error))
    return false;
  if (!written) return false;
  if (again.size != read.size || again.crc != read.crc) {
    *error = "the file " + path + " changed while it was packed";
    return false;
  }
  data->packedSize = again.size;
  return true;
}

}  // namespace codecs
