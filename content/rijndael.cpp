#include "content/rijndael.h"

#include <cstring>

namespace kestrova::player {

namespace {

constexpr std::uint8_t XTime(std::uint8_t x) {
  return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0));
}

constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
  std::uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return r;
}

struct Tables {
  std::uint8_t sbox[256];
  std::uint8_t inv[256];
  std::uint32_t te[4][256];
  std::uint32_t td[4][256];
};

constexpr std::uint32_t Ror8(std::uint32_t x) { return (x >> 8) | (x << 24); }

constexpr Tables MakeTables() {
  Tables t{};
  // Multiplicative inverses via the generator 3, then the affine map.
  std::uint8_t pow[255] = {};
  std::uint8_t log[256] = {};
  std::uint8_t x = 1;
  for (int i = 0; i < 255; ++i) {
    pow[i] = x;
    log[x] = static_cast<std::uint8_t>(i);
    x = static_cast<std::uint8_t>(x ^ XTime(x));
  }
  for (int v = 0; v < 256; ++v) {
    std::uint8_t inverse = v == 0 ? 0 : pow[(255 - log[v]) % 255];
    std::uint8_t s = inverse;
    std::uint8_t r = inverse;
    for (int k = 0; k < 4; ++k) {
      r = static_cast<std::uint8_t>((r << 1) | (r >> 7));
      s ^= r;
    }
    s ^= 0x63;
    t.sbox[v] = s;
    t.inv[s] = static_cast<std::uint8_t>(v);
  }
  for (int v = 0; v < 256; ++v) {
    const std::uint8_t s = t.sbox[v];
    std::uint32_t e = (std::uint32_t(Mul(s, 2)) << 24) | (std::uint32_t(s) << 16) |
                      (std::uint32_t(s) << 8) | Mul(s, 3);
    const std::uint8_t i = t.inv[v];
    std::uint32_t d = (std::uint32_t(Mul(i, 14)) << 24) | (std::uint32_t(Mul(i, 9)) << 16) |
                      (std::uint32_t(Mul(i, 13)) << 8) | Mul(i, 11);
    for (int k = 0; k < 4; ++k) {
      t.te[k][v] = e;
      t.td[k][v] = d;
      e = Ror8(e);
      d = Ror8(d);
    }
  }
  return t;
}

constexpr Tables kT = MakeTables();

inline std::uint32_t Load32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

inline void Store32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

inline std::uint32_t SubWord(std::uint32_t w) {
  return (std::uint32_t(kT.sbox[w >> 24]) << 24) | (std::uint32_t(kT.sbox[(w >> 16) & 0xFF]) << 16) |
         (std::uint32_t(kT.sbox[(w >> 8) & 0xFF]) << 8) | kT.sbox[w & 0xFF];
}

// InvMixColumns of one column, through the tables: Td[k][S[b]] = InvMix contribution.
inline std::uint32_t InvMixColumn(std::uint32_t w) {
  return kT.td[0][kT.sbox[w >> 24]] ^ kT.td[1][kT.sbox[(w >> 16) & 0xFF]] ^
         kT.td[2][kT.sbox[(w >> 8) & 0xFF]] ^ kT.td[3][kT.sbox[w & 0xFF]];
}

// One encryption or decryption pass for a block of NB words; the block size is
// a template argument so the column indexing unrolls.
template <int NB>
void EncryptWords(const std::uint32_t* rk, int nr, const int* sh, const std::uint8_t* in, std::uint8_t* out) {
  std::uint32_t s[NB], t[NB];
  for (int c = 0; c < NB; ++c) s[c] = Load32(in + 4 * c) ^ rk[c];
  const int s1 = sh[1], s2 = sh[2], s3 = sh[3];
  for (int r = 1; r < nr; ++r) {
    rk += NB;
    for (int c = 0; c < NB; ++c) {
      t[c] = kT.te[0][s[c] >> 24] ^ kT.te[1][(s[(c + s1) % NB] >> 16) & 0xFF] ^
             kT.te[2][(s[(c + s2) % NB] >> 8) & 0xFF] ^ kT.te[3][s[(c + s3) % NB] & 0xFF] ^ rk[c];
    }
    for (int c = 0; c < NB; ++c) s[c] = t[c];
  }
  rk += NB;
  for (int c = 0; c < NB; ++c) {
    std::uint32_t v = (std::uint32_t(kT.sbox[s[c] >> 24]) << 24) |
                      (std::uint32_t(kT.sbox[(s[(c + s1) % NB] >> 16) & 0xFF]) << 16) |
                      (std::uint32_t(kT.sbox[(s[(c + s2) % NB] >> 8) & 0xFF]) << 8) |
                      kT.sbox[s[(c + s3) % NB] & 0xFF];
    Store32(out + 4 * c, v ^ rk[c]);
  }
}

template <int NB>
void DecryptWords(const std::uint32_t* rk, int nr, const int* sh, const std::uint8_t* in, std::uint8_t* out) {
  std::uint32_t s[NB], t[NB];
  for (int c = 0; c < NB; ++c) s[c] = Load32(in + 4 * c) ^ rk[c];
  // Inverse ShiftRows takes row r from column c - shift (mod NB).
  const int s1 = NB - sh[1], s2 = NB - sh[2], s3 = NB - sh[3];
  for (int r = 1; r < nr; ++r) {
    rk += NB;
    for (int c = 0; c < NB; ++c) {
      t[c] = kT.td[0][s[c] >> 24] ^ kT.td[1][(s[(c + s1) % NB] >> 16) & 0xFF] ^
             kT.td[2][(s[(c + s2) % NB] >> 8) & 0xFF] ^ kT.td[3][s[(c + s3) % NB] & 0xFF] ^ rk[c];
    }
    for (int c = 0; c < NB; ++c) s[c] = t[c];
  }
  rk += NB;
  for (int c = 0; c < NB; ++c) {
    std::uint32_t v = (std::uint32_t(kT.inv[s[c] >> 24]) << 24) |
                      (std::uint32_t(kT.inv[(s[(c + s1) % NB] >> 16) & 0xFF]) << 16) |
                      (std::uint32_t(kT.inv[(s[(c + s2) % NB] >> 8) & 0xFF]) << 8) |
                      kT.inv[s[(c + s3) % NB] & 0xFF];
    Store32(out + 4 * c, v ^ rk[c]);
  }
}

}  // namespace

std::optional<Rijndael> Rijndael::Create(std::size_t blockBytes, std::span<const std::uint8_t> key) {
  auto valid = [](std::size_t n) { return n == 16 || n == 24 || n == 32; };
  if (!valid(blockBytes) || !valid(key.size())) return std::nullopt;
  Rijndael r;
  r.nb_ = static_cast<int>(blockBytes / 4);
  const int nk = static_cast<int>(key.size() / 4);
  r.nr_ = (nk > r.nb_ ? nk : r.nb_) + 6;
  r.shift_[1] = 1;
  r.shift_[2] = r.nb_ == 8 ? 3 : 2;
  r.shift_[3] = r.nb_ == 8 ? 4 : 3;

  const int words = r.nb_ * (r.nr_ + 1);
  std::uint32_t* w = r.ek_.data();
  for (int i = 0; i < nk; ++i) w[i] = Load32(key.data() + 4 * i);
  std::uint8_t rcon = 1;
  for (int i = nk; i < words; ++i) {
    std::uint32_t temp = w[i - 1];
    if (i % nk == 0) {
      temp = SubWord((temp << 8) | (temp >> 24)) ^ (std::uint32_t(rcon) << 24);
      rcon = XTime(rcon);
    } else if (nk > 6 && i % nk == 4) {
      temp = SubWord(temp);
    }
    w[i] = w[i - nk] ^ temp;
  }
  // Equivalent inverse cipher: round keys in reverse, inner ones through InvMixColumns.
  for (int round = 0; round <= r.nr_; ++round) {
    for (int c = 0; c < r.nb_; ++c) {
      std::uint32_t k = r.ek_[(r.nr_ - round) * r.nb_ + c];
      r.dk_[round * r.nb_ + c] = (round == 0 || round == r.nr_) ? k : InvMixColumn(k);
    }
  }
  return r;
}

void Rijndael::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
  switch (nb_) {
    case 4: EncryptWords<4>(ek_.data(), nr_, shift_, in, out); break;
    case 6: EncryptWords<6>(ek_.data(), nr_, shift_, in, out); break;
    default: EncryptWords<8>(ek_.data(), nr_, shift_, in, out); break;
  }
}

void Rijndael::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
  switch (nb_) {
    case 4: DecryptWords<4>(dk_.data(), nr_, shift_, in, out); break;
    case 6: DecryptWords<6>(dk_.data(), nr_, shift_, in, out); break;
    default: DecryptWords<8>(dk_.data(), nr_, shift_, in, out); break;
  }
}

void Rijndael::EncryptCbc(std::uint8_t* data, std::size_t size, std::uint8_t* iv) const {
  const std::size_t bs = blockBytes();
  std::uint8_t chain[32];
  std::memcpy(chain, iv, bs);
  for (std::size_t off = 0; off + bs <= size; off += bs) {
    for (std::size_t i = 0; i < bs; ++i) chain[i] ^= data[off + i];
    EncryptBlock(chain, chain);
    std::memcpy(data + off, chain, bs);
  }
  std::memcpy(iv, chain, bs);
}

void Rijndael::DecryptCbc(std::uint8_t* data, std::size_t size, std::uint8_t* iv) const {
  const std::size_t bs = blockBytes();
  std::uint8_t chain[32], cipher[32], plain[32];
  std::memcpy(chain, iv, bs);
  for (std::size_t off = 0; off + bs <= size; off += bs) {
    std::memcpy(cipher, data + off, bs);
    DecryptBlock(cipher, plain);
    for (std::size_t i = 0; i < bs; ++i) data[off + i] = plain[i] ^ chain[i];
    std::memcpy(chain, cipher, bs);
  }
  std::memcpy(iv, chain, bs);
}

}  // namespace kestrova::player
