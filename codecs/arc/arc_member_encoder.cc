#include "codecs/arc/arc_member_encoder.h"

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
  crunch_.Reset(method == kArcCrunched ? out : nullptr);
  squash_.Reset(method == 0 || method == kArcSquashed ? out : nullptr);
  if (method == kArcCrunched) *out += kCrunchBits;
}

void ArcMemberEncoder::PutPacked(const std::string& packed) {
  packedSize_ += packed.size();
  if (method_ == kArcPacked) *out_ += packed;
  if (method_ == 0 || method_ == kArcCrunched)
    crunch_.Put(reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
}

void ArcMemberEncoder::Put(const uint8_t* data, size_t size) {
  storedSize_ += size;
  if (method_ == kArcStored) out_->append(reinterpret_cast<const char*>(data), size);
  if (method_ == 0 || method_ == kArcPacked || method_ == kArcCrunched) {
    rle_.Put(data, size, &rleOut_);
    PutPacked(rleOut_);
    rleOut_.clear();
  }
  if (method_ == 0 || method_ == kArcSquashed) squash_.Put(data, size);
}

void ArcMemberEncoder::Finish() {
  if (method_ == 0 || method_ == kArcPacked || method_ == kArcCrunched) {
    rle_.Finish(&rleOut_);
    PutPacked(rleOut_);
    rleOut_.clear();
  }
  crunch_.Finish();
  squash_.Finish();
}

uint8_t ArcMemberEncoder::Smallest() const {
  uint8_t best = kArcStored;
  uint64_t bestSize = storedSize_;
  const struct {
    uint8_t method;
    uint64_t size;
  } candidates[] = {{kArcPacked, packedSize_}, {kArcCrunched, 1 + crunch_.Size()}, {kArcSquashed, squash_.Size()}};
  for (const auto& c : candidates) {
    if (c.size < bestSize) {
      best = c.method;
      bestSize = c.size;
    }
  }
  return best;
}

EncodedMember EncodeArcMember(const std::string& data, uint8_t method) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  ArcMemberEncoder encoder;
  EncodedMember result{method == 0 ? uint8_t{kArcSquashed} : method, {}};
  encoder.Start(method, &result.bytes);
  encoder.Put(bytes, data.size());
  encoder.Finish();
  if (method == 0 && encoder.Smallest() != kArcSquashed) {
    result = {encoder.Smallest(), {}};
    encoder.Start(result.method, &result.bytes);
    encoder.Put(bytes, data.size());
    encoder.Finish();
  }
  return result;
}

}  // namespace codecs
