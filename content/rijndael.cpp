/*
 * Implements Rijndael with blocks and keys of 16, 24 or 32 bytes, for single blocks and for CBC
 * chains. The tables for substitution and column mixing are computed at compile time. Create
 * expands the key once into an encryption and a decryption schedule, each kept as words for the
 * table code and as bytes for the AES instructions. A CBC call picks its path at run time: the
 * instructions serve 32-byte blocks only, and the tables serve the rest.
 */
#include "content/rijndael.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KESTROVA_AES_INSTRUCTIONS 1
#endif
#include <utility>

namespace kestrova::player {

namespace {

// Doubles a field element in GF(2^8). A bit shifted out of the top is folded back as 0x1B: 0x57
// gives 0xAE, and 0x80 gives 0x1B.
constexpr std::uint8_t XTime(std::uint8_t x) {
  return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0));
}

// Shift-and-add product in the same field, where adding is XOR: Mul(0x57, 3) is 0x57 ^ 0xAE =
// 0xF9.
constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
  std::uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return r;
}

// te and td merge the byte substitution with the column mix, or their inverses. The first index is
// the row a byte belongs to, and table k is table 0 rotated right by k bytes.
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
  // x ^ XTime(x) is 3 times x, and the powers of 3 run through all 255 nonzero elements. So pow
  // and log undo each other: pow[1] is 3 and log[3] is 1.
  for (int i = 0; i < 255; ++i) {
    pow[i] = x;
    log[x] = static_cast<std::uint8_t>(i);
    x = static_cast<std::uint8_t>(x ^ XTime(x));
  }
  for (int v = 0; v < 256; ++v) {
    // The inverse of 3^n is 3^(255 - n). For v = 1 the log is 0, and without the modulo the index
    // would be 255, one past the end. Zero has no inverse and maps to itself.
    std::uint8_t inverse = v == 0 ? 0 : pow[(255 - log[v]) % 255];
    std::uint8_t s = inverse;
    std::uint8_t r = inverse;
    // Folds in the inverse rotated left by 1 to 4 bits. For v = 1 this gives 0x1F, and the
    // constant below makes it 0x7C.
    for (int k = 0; k < 4; ++k) {
      r = static_cast<std::uint8_t>((r << 1) | (r >> 7));
      s ^= r;
    }
    s ^= 0x63;
    t.sbox[v] = s;
    t.inv[s] = static_cast<std::uint8_t>(v);
  }
  // Needs a pass of its own: td reads inv[v], and the loop above fills inv in the order of s, not
  // of v.
  for (int v = 0; v < 256; ++v) {
    const std::uint8_t s = t.sbox[v];
    // The top byte is row 0. For v = 0, s is 0x63, so the entry is 0xC66363A5.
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

// Big-endian on any machine, so row 0 of a column is the top byte, as the shifts by 24, 16 and 8
// in the rounds expect.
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
  // td undoes the S-box as part of its lookup, so substituting each byte first cancels that and
  // leaves only the column mix.
  return kT.td[0][kT.sbox[w >> 24]] ^ kT.td[1][kT.sbox[(w >> 16) & 0xFF]] ^
         kT.td[2][kT.sbox[(w >> 8) & 0xFF]] ^ kT.td[3][kT.sbox[w & 0xFF]];
}

// Row shifts of a block of NB words (rows 1..3).
template <int NB>
struct Shifts {
  // Blocks of four and six columns shift their rows by 1, 2 and 3, blocks of eight by 1, 3 and 4.
  static constexpr int c1 = 1;
  static constexpr int c2 = NB == 8 ? 3 : 2;
  static constexpr int c3 = NB == 8 ? 4 : 3;
};

// One round over all columns; the index pack unrolls it so the state stays in
// registers. Decryption takes row r from column c - shift, i.e. c + NB - shift.
template <int NB, bool kDecrypt, std::size_t... I>
inline void Round(const std::uint32_t* s, std::uint32_t* t, const std::uint32_t* rk, std::index_sequence<I...>) {
  // For eight columns encryption gets 1, 3 and 4, decryption 7, 5 and 4. Adding NB keeps the index
  // from going negative before the modulo.
  constexpr int a = kDecrypt ? NB - Shifts<NB>::c1 : Shifts<NB>::c1;
  constexpr int b = kDecrypt ? NB - Shifts<NB>::c2 : Shifts<NB>::c2;
  constexpr int c = kDecrypt ? NB - Shifts<NB>::c3 : Shifts<NB>::c3;
  constexpr const std::uint32_t(&T)[4][256] = kDecrypt ? kT.td : kT.te;
  ((t[I] = T[0][s[I] >> 24] ^ T[1][(s[(I + a) % NB] >> 16) & 0xFF] ^ T[2][(s[(I + b) % NB] >> 8) & 0xFF] ^
           T[3][s[(I + c) % NB] & 0xFF] ^ rk[I]),
   ...);
}

// The final round has no column mix, so it uses the plain byte tables and puts each byte back in
// its own row. s and out must be different arrays, because each output word reads words from
// several columns.
template <int NB, bool kDecrypt, std::size_t... I>
inline void LastRound(const std::uint32_t* s, std::uint32_t* out, const std::uint32_t* rk, std::index_sequence<I...>) {
  constexpr int a = kDecrypt ? NB - Shifts<NB>::c1 : Shifts<NB>::c1;
  constexpr int b = kDecrypt ? NB - Shifts<NB>::c2 : Shifts<NB>::c2;
  constexpr int c = kDecrypt ? NB - Shifts<NB>::c3 : Shifts<NB>::c3;
  constexpr const std::uint8_t(&S)[256] = kDecrypt ? kT.inv : kT.sbox;
  ((out[I] = ((std::uint32_t(S[s[I] >> 24]) << 24) | (std::uint32_t(S[(s[(I + a) % NB] >> 16) & 0xFF]) << 16) |
               (std::uint32_t(S[(s[(I + b) % NB] >> 8) & 0xFF]) << 8) | S[s[(I + c) % NB] & 0xFF]) ^
              rk[I]),
   ...);
}

// One block as big-endian column words, in and out.
template <int NB, bool kDecrypt>
inline void CryptWords(const std::uint32_t* rk, int nr, const std::uint32_t* in, std::uint32_t* out) {
  constexpr auto cols = std::make_index_sequence<NB>{};
  // The input is taken into s before out is written, so in and out may be the same array, as Crypt
  // and the CBC encryption pass them.
  std::uint32_t s[NB], t[NB];
  for (int col = 0; col < NB; ++col) s[col] = in[col] ^ rk[col];
  // Two rounds per pass, swapping the buffers, so no copy between rounds.
  int r = 1;
  // With nr = 10 the passes cover rounds 1 to 8 and leave r = 9, so one more full round runs
  // before the last. The counts from Create, 10, 12 and 14, are all even and end that way.
  for (; r + 1 < nr; r += 2) {
    Round<NB, kDecrypt>(s, t, rk + r * NB, cols);
    Round<NB, kDecrypt>(t, s, rk + (r + 1) * NB, cols);
  }
  if (r < nr) {
    Round<NB, kDecrypt>(s, t, rk + r * NB, cols);
    LastRound<NB, kDecrypt>(t, out, rk + nr * NB, cols);
  } else {
    LastRound<NB, kDecrypt>(s, out, rk + nr * NB, cols);
  }
}

template <int NB, bool kDecrypt>
void Crypt(const std::uint32_t* rk, int nr, const std::uint8_t* in, std::uint8_t* out) {
  std::uint32_t w[NB];
  for (int c = 0; c < NB; ++c) w[c] = Load32(in + 4 * c);
  CryptWords<NB, kDecrypt>(rk, nr, w, w);
  for (int c = 0; c < NB; ++c) Store32(out + 4 * c, w[c]);
}

// CBC over whole blocks, with the chaining value kept as words.
template <int NB>
void EncryptCbcWords(const std::uint32_t* rk, int nr, std::uint8_t* data, std::size_t blocks, std::uint8_t* iv) {
  std::uint32_t chain[NB];
  for (int c = 0; c < NB; ++c) chain[c] = Load32(iv + 4 * c);
  for (std::size_t b = 0; b < blocks; ++b, data += 4 * NB) {
    // chain is the cipher's input and then its output, which is at once the stored block and the
    // chaining value of the next one.
    for (int c = 0; c < NB; ++c) chain[c] ^= Load32(data + 4 * c);
    CryptWords<NB, false>(rk, nr, chain, chain);
    for (int c = 0; c < NB; ++c) Store32(data + 4 * c, chain[c]);
  }
  // Leaves the last cipher block in iv, so a following call can continue the chain; with no blocks
  // iv keeps its bytes.
  for (int c = 0; c < NB; ++c) Store32(iv + 4 * c, chain[c]);
}

template <int NB>
void DecryptCbcWords(const std::uint32_t* rk, int nr, std::uint8_t* data, std::size_t blocks, std::uint8_t* iv) {
  std::uint32_t chain[NB], cipher[NB], plain[NB];
  for (int c = 0; c < NB; ++c) chain[c] = Load32(iv + 4 * c);
  for (std::size_t b = 0; b < blocks; ++b, data += 4 * NB) {
    // The ciphertext is kept aside because the store below overwrites it in place, while the next
    // block still needs it for chaining.
    for (int c = 0; c < NB; ++c) cipher[c] = Load32(data + 4 * c);
    CryptWords<NB, true>(rk, nr, cipher, plain);
    for (int c = 0; c < NB; ++c) {
      Store32(data + 4 * c, plain[c] ^ chain[c]);
      chain[c] = cipher[c];
    }
  }
  for (int c = 0; c < NB; ++c) Store32(iv + 4 * c, chain[c]);
}


#ifdef KESTROVA_AES_INSTRUCTIONS

// Byte shuffles that turn AES's 4-column row shift into Rijndael-256's
// (rows shifted by 0, 1, 3, 4 over 8 columns): half h of the pre-shuffled state
// takes byte d from source half `src` at mask[h][src][d] (0x80 = none).
struct NiMasks {
  alignas(16) std::uint8_t enc[2][2][16];
  alignas(16) std::uint8_t dec[2][2][16];
};

constexpr NiMasks MakeNiMasks() {
  NiMasks m{};
  constexpr int shift[4] = {0, 1, 3, 4};
  for (int h = 0; h < 2; ++h) {
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) {
        const int d = 4 * c + r;
        // Encryption: AES shifts row r left by r, so undo that first.
        int j = ((((c - r) % 4 + 4) % 4) + 4 * h + shift[r]) % 8;
        // Column j lies in half j / 4. For h = 0, c = 0, r = 1 in encryption, j is 3 + 1 = 4, so
        // the byte comes from half 1 at position 1, and the mask for half 0 gets 0x80.
        m.enc[h][j / 4][d] = static_cast<std::uint8_t>(4 * (j % 4) + r);
        m.enc[h][1 - j / 4][d] = 0x80;
        // Decryption: AES shifts row r right by r.
        j = (((((c + r) % 4) + 4 * h - shift[r]) % 8) + 8) % 8;
        m.dec[h][j / 4][d] = static_cast<std::uint8_t>(4 * (j % 4) + r);
        m.dec[h][1 - j / 4][d] = 0x80;
      }
    }
  }
  return m;
}

constexpr NiMasks kNi = MakeNiMasks();

bool CpuHasAes() {
  // SSSE3 is needed besides AES for the byte shuffle. The answer is worked out once and kept.
  static const bool has = __builtin_cpu_supports("aes") && __builtin_cpu_supports("ssse3");
  return has;
}

// Enables the instructions for single functions, without building the whole program for them. Such
// functions may run only after CpuHasAes has returned true.
#define KESTROVA_NI __attribute__((target("aes,ssse3")))

KESTROVA_NI inline __m128i Load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// One 32-byte block in two halves: a holds columns 0 to 3 and b columns 4 to 7. An AES instruction
// handles four columns, so the shuffles must first carry bytes between the halves.
template <bool kDecrypt>
KESTROVA_NI inline void NiBlock(const std::uint8_t* rk, int nr, __m128i& a, __m128i& b) {
  const auto& m = kDecrypt ? kNi.dec : kNi.enc;
  const __m128i m00 = Load128(m[0][0]), m01 = Load128(m[0][1]), m10 = Load128(m[1][0]), m11 = Load128(m[1][1]);
  a = _mm_xor_si128(a, Load128(rk));
  b = _mm_xor_si128(b, Load128(rk + 16));
  for (int round = 1; round <= nr; ++round) {
    // x and y are both formed before a or b changes, since each draws on both halves. A shuffle
    // writes zero where its mask is 0x80, so OR joins the two parts.
    const __m128i x = _mm_or_si128(_mm_shuffle_epi8(a, m00), _mm_shuffle_epi8(b, m01));
    const __m128i y = _mm_or_si128(_mm_shuffle_epi8(a, m10), _mm_shuffle_epi8(b, m11));
    // A round key takes 32 bytes, 16 for each half: round 1 reads at offsets 32 and 48.
    const __m128i ka = Load128(rk + 32 * round), kb = Load128(rk + 32 * round + 16);
    if (round < nr) {
      // The decryption instruction adds the key after the inverse column mix, so it needs the
      // transformed inner keys that Create stores in dkBytes_.
      a = kDecrypt ? _mm_aesdec_si128(x, ka) : _mm_aesenc_si128(x, ka);
      b = kDecrypt ? _mm_aesdec_si128(y, kb) : _mm_aesenc_si128(y, kb);
    } else {
      a = kDecrypt ? _mm_aesdeclast_si128(x, ka) : _mm_aesenclast_si128(x, ka);
      b = kDecrypt ? _mm_aesdeclast_si128(y, kb) : _mm_aesenclast_si128(y, kb);
    }
  }
}

// Chains as EncryptCbcWords does, but takes the schedule as bytes, the order in which the
// instructions load it.
KESTROVA_NI void NiEncryptCbc(const std::uint8_t* rk, int nr, std::uint8_t* data, std::size_t blocks, std::uint8_t* iv) {
  __m128i c0 = Load128(iv), c1 = Load128(iv + 16);
  for (std::size_t i = 0; i < blocks; ++i, data += 32) {
    c0 = _mm_xor_si128(c0, Load128(data));
    c1 = _mm_xor_si128(c1, Load128(data + 16));
    NiBlock<false>(rk, nr, c0, c1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(data), c0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(data + 16), c1);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(iv), c0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(iv + 16), c1);
}

KESTROVA_NI void NiDecryptCbc(const std::uint8_t* rk, int nr, std::uint8_t* data, std::size_t blocks, std::uint8_t* iv) {
  __m128i c0 = Load128(iv), c1 = Load128(iv + 16);
  for (std::size_t i = 0; i < blocks; ++i, data += 32) {
    // Both halves of the ciphertext are saved before the stores below replace them with plain
    // text.
    const __m128i in0 = Load128(data), in1 = Load128(data + 16);
    __m128i a = in0, b = in1;
    NiBlock<true>(rk, nr, a, b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(data), _mm_xor_si128(a, c0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(data + 16), _mm_xor_si128(b, c1));
    c0 = in0;
    c1 = in1;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(iv), c0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(iv + 16), c1);
}

#endif  // KESTROVA_AES_INSTRUCTIONS

// Process-wide switch. Relaxed reads suffice because no other data is published through it.
std::atomic<bool> g_hardware{true};

bool UseHardware(int nb) {
#ifdef KESTROVA_AES_INSTRUCTIONS
  // The shuffle masks exist only for eight columns, so smaller blocks take the table path even on
  // a processor with AES instructions.
  return nb == 8 && g_hardware.load(std::memory_order_relaxed) && CpuHasAes();
#else
  (void)nb;
  return false;
#endif
}

}  // namespace

void Rijndael::SetHardwareAcceleration(bool enabled) { g_hardware = enabled; }

bool Rijndael::hardwareAccelerated() { return UseHardware(8); }

std::optional<Rijndael> Rijndael::Create(std::size_t blockBytes, std::span<const std::uint8_t> key) {
  auto valid = [](std::size_t n) { return n == 16 || n == 24 || n == 32; };
  if (!valid(blockBytes) || !valid(key.size())) return std::nullopt;
  Rijndael r;
  r.nb_ = static_cast<int>(blockBytes / 4);
  const int nk = static_cast<int>(key.size() / 4);
  // The larger of key and block sets the rounds: a 16-byte key with a 32-byte block gives 8 + 6 =
  // 14.
  r.nr_ = (nk > r.nb_ ? nk : r.nb_) + 6;

  // One round key for the initial XOR and one for each round, at most 8 * 15 = 120 words. The
  // schedule arrays must hold that many.
  const int words = r.nb_ * (r.nr_ + 1);
  std::uint32_t* w = r.ek_.data();
  for (int i = 0; i < nk; ++i) w[i] = Load32(key.data() + 4 * i);
  std::uint8_t rcon = 1;
  for (int i = nk; i < words; ++i) {
    std::uint32_t temp = w[i - 1];
    if (i % nk == 0) {
      // Rotates left by one byte, substitutes, and adds the round constant to the top byte. With
      // nk = 4 and 120 words this runs 29 times, so rcon passes 0x80 and goes on through XTime's
      // reduction to 0x1B.
      temp = SubWord((temp << 8) | (temp >> 24)) ^ (std::uint32_t(rcon) << 24);
      rcon = XTime(rcon);
    } else if (nk > 6 && i % nk == 4) {
      // Only 32-byte keys, with nk = 8, get this extra substitution, halfway through each group of
      // eight words.
      temp = SubWord(temp);
    }
    w[i] = w[i - nk] ^ temp;
  }
  // Equivalent inverse cipher: round keys in reverse, inner ones through InvMixColumns.
  for (int round = 0; round <= r.nr_; ++round) {
    for (int c = 0; c < r.nb_; ++c) {
      std::uint32_t k = r.ek_[(r.nr_ - round) * r.nb_ + c];
      // With 14 rounds, decryption round 1 uses encryption key 13. The two outer keys stay as they
      // are, because they are not added next to a column mix.
      r.dk_[round * r.nb_ + c] = (round == 0 || round == r.nr_) ? k : InvMixColumn(k);
    }
  }
  for (int i = 0; i < words; ++i) {
    Store32(r.ekBytes_.data() + 4 * i, r.ek_[i]);
    Store32(r.dkBytes_.data() + 4 * i, r.dk_[i]);
  }
  for (int i = 0; i < words; ++i) {
    Store32(r.ekBytes_.data() + 4 * i, r.ek_[i]);
    Store32(r.dkBytes_.data() + 4 * i, r.dk_[i]);
  }
  return r;
}

// in and out may be the same buffer, since Crypt loads the whole block before it stores anything.
void Rijndael::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
  switch (nb_) {
    case 4: Crypt<4, false>(ek_.data(), nr_, in, out); break;
    case 6: Crypt<6, false>(ek_.data(), nr_, in, out); break;
    default: Crypt<8, false>(ek_.data(), nr_, in, out); break;
  }
}

void Rijndael::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
  switch (nb_) {
    case 4: Crypt<4, true>(dk_.data(), nr_, in, out); break;
    case 6: Crypt<6, true>(dk_.data(), nr_, in, out); break;
    default: Crypt<8, true>(dk_.data(), nr_, in, out); break;
  }
}

void Rijndael::EncryptCbc(std::uint8_t* data, std::size_t size, std::uint8_t* iv) const {
  // The division drops a partial block, whose bytes stay unchanged: with 32-byte blocks, 70 bytes
  // are two blocks and 6 untouched bytes.
  const std::size_t blocks = size / blockBytes();
#ifdef KESTROVA_AES_INSTRUCTIONS
  if (UseHardware(nb_)) return NiEncryptCbc(ekBytes_.data(), nr_, data, blocks, iv);
#endif
  switch (nb_) {
    case 4: EncryptCbcWords<4>(ek_.data(), nr_, data, blocks, iv); break;
    case 6: EncryptCbcWords<6>(ek_.data(), nr_, data, blocks, iv); break;
    default: EncryptCbcWords<8>(ek_.data(), nr_, data, blocks, iv); break;
  }
}

void Rijndael::DecryptCbc(std::uint8_t* data, std::size_t size, std::uint8_t* iv) const {
  const std::size_t blocks = size / blockBytes();
#ifdef KESTROVA_AES_INSTRUCTIONS
  // Decryption takes the reversed schedule, here as bytes and below as words.
  if (UseHardware(nb_)) return NiDecryptCbc(dkBytes_.data(), nr_, data, blocks, iv);
#endif
  switch (nb_) {
    case 4: DecryptCbcWords<4>(dk_.data(), nr_, data, blocks, iv); break;
    case 6: DecryptCbcWords<6>(dk_.data(), nr_, data, blocks, iv); break;
    default: DecryptCbcWords<8>(dk_.data(), nr_, data, blocks, iv); break;
  }
}

}  // namespace kestrova::player
