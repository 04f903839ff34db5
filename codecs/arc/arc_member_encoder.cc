#include "codecs/arc/arc_member_encoder.h"

#include <algorithm>

namespace codecs {

namespace {
constexpr char kCrunchBits = 12;  // the byte a crunched member starts with
}  // namespace

ArcMemberEncoder::ArcMemberEncoder() : crunch_(12, nullptr), squash_(13, nullptr) {}

void ArcMemberEncoder::Start(uint8_t method, std::string* out) {
  method_ = method;
  out_ = out;
  storedSize_ = 0;
  packedSize_ = 0;
  rleOut_.clear();
  if (method == kArcCrunched) crunch_.Reset(out);
  if (method == 0 || method == kArcSquashed) squash_.Reset(out);
  if (method == kArcCrunched && out) *out += kCrunchBits;
}

void ArcMemberEncoder::PutPacked(const std::string& packed) {
  packedSize_ += packed.size();
  if (method_ == kArcPacked) *out_ += packed;
  if (method_ == kArcCrunched)
    crunch_.Put(reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
}

void ArcMemberEncoder::Put(const uint8_t* data, size_t size) {
  storedSize_ += size;
  if (method_ == kArcStored) out_->append(reinterpret_cast<const char*>(data), size);
  if (method_ == 0) rle_.Count(data, size);
  if (method_ == kArcPacked || method_ == kArcCrunched) {
    rle_.Put(data, size, &rleOut_);
    PutPacked(rleOut_);
    rleOut_.clear();
  }
  if (method_ == 0 || method_ == kArcSquashed) squash_.Put(data, size);
}

void ArcMemberEncoder::Finish() {
  if (method_ == 0) packedSize_ = rle_.FinishCount();
  if (method_ == kArcPacked || method_ == kArcCrunched) {
    rle_.Finish(&rleOut_);
    PutPacked(rleOut_);
    rleOut_.clear();
  }
  if (method_ == kArcCrunched) crunch_.Finish();
  if (method_ == 0 || method_ == kArcSquashed) squash_.Finish();
}

uint8_t ArcMemberEncoder::Smallest() const {
  if (squash_.Size() < storedSize_ && squash_.Size() < packedSize_) return kArcSquashed;
  return packedSize_ < storedSize_ ? kArcPacked : kArcStored;
}

uint64_t ArcMemberEncoder::SmallestSize() const { return std::min({storedSize_, packedSize_, squash_.Size()}); }

EncodedMember EncodeArcMember(const std::string& data, uint8_t method) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  ArcMemberEncoder encoder;
  auto pass = [&](uint8_t m, std::string* out) {
    encoder.Start(m, out);
    encoder.Put(bytes, data.size());
    encoder.Finish();
  };
  EncodedMember result{method == 0 ? uint8_t{kArcSquashed} : method, {}};
  pass(method, &result.bytes);
  if (method != 0) return result;
  uint8_t best = encoder.Smallest();
  if (encoder.CrunchingMayWin()) {
    const uint64_t smallest = encoder.SmallestSize();
    pass(kArcCrunched, nullptr);
    if (encoder.CrunchedSize() < smallest) best = kArcCrunched;
  }
  if (best != kArcSquashed) {
    result = {best, {}};
    pass(best, &result.bytes);
  }
  return result;
}

}  // namespace codecs
