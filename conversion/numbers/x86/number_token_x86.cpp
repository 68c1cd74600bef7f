// The vector decider of number tokens, for x86-64 processors with AVX-512.
// Each function carries its own target attribute, so that nothing else in
// the program is compiled for these instruction sets: the program runs on
// any x86-64, and the conversion calls these only after checking the
// processor (bestNumberPath).
//
// There was an AVX2 decider too, deciding one token at a time in scalar
// arithmetic between its vector steps. It never beat the portable path by
// more than the machine's noise (in memory, on bench/run's kinds of data,
// its time was 1.02 of the portable path's on the mix, 1.08 on rows of 1000
// values, 1.7 on small integers and 1.6 on exponents), so it was removed.
//
// A batch of up to tokenBatchSize tokens is decided in three steps, each
// over the whole batch, so that the processor overlaps the tokens:
// 1. Digits. A token is taken here when it is a run of at most 31 bytes up
//    to the next white space of the form [sign] digits [. digits], at least
//    one digit: every such run is a number that the exact path reads to the
//    same end. Its digits become groups in one pass over a 32-byte vector
//    that holds the token right-aligned, its point squeezed out:
//      offsets = bytes - '0'; the bytes before the point move one place on;
//      every place before the first digit is zeroed;
//      pairs (x10 + y), fours (x100 + y), eights (x10000 + y): four
//      eight-digit groups, the value of up to 32 digits, of which up to 19
//      significant ones fit 64 bits.
// 2. Decisions, as decideFromDigits makes them on the portable path, without
//    a branch on the kind of token: eight at a time, one per 64-bit lane
//    (decideEightLanes). A token near a seven-digit midpoint is left to the
//    exact path.
// 3. Texts: one byte shuffle each (writeText).
// Anything else (an exponent, a longer run, two points, a stray byte, the 0
// byte after the block) gets the length 0, and the token-by-token paths
// read it.
//
// Timings: each path's by build/bench/conversion_bench
// --benchmark_filter=spacePath, the whole program's by bench/run.

#include <immintrin.h>

// GCC 12's AVX-512 intrinsics start from an "undefined" vector that its
// flow analysis then reports as maybe used uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <type_traits>

#include "batch_deciders_x86.h"
#include "number_paths.h"
#include "number_text_x86.h"
#include "numbers/number_token.h"

namespace {

// The first step of the AVX-512 path for one token [first, first + length)
// (at most 31 bytes, with tokenLookBehind readable bytes before it and
// white space after it), with mask registers: whether it is a plain number
// ([sign] digits [. digits], at most 19 significant digits), and then the
// integer its digits spell, how many of them follow the point and its sign.
[[gnu::always_inline]] DELIM2SVM_AVX512 inline bool tokenDigitsAvx512(const char* first,
                                                                    int length,
                                                                    std::uint32_t (&groups)[4],
                                                                    int& fraction,
                                                                    bool& negative) {
  negative = *first == '-';
  const int signLength = *first == '-' || *first == '+' ? 1 : 0;
  const int from = 32 - length + signLength;
  if (from >= 32) return false;  // nothing, or a sign alone

  const char* const tokenEnd = first + length;
  const std::uint32_t body = ~std::uint32_t{0} << from;
  // Only the token's own digits and point are loaded; the rest read as 0.
  const __m256i right = _mm256_maskz_loadu_epi8(body, tokenEnd - 32);
  const __m256i offsets = _mm256_sub_epi8(right, _mm256_set1_epi8('0'));
  const std::uint32_t digits = _mm256_mask_cmple_epu8_mask(body, offsets, _mm256_set1_epi8(9));
  const std::uint32_t point = _mm256_mask_cmpeq_epi8_mask(body, right, _mm256_set1_epi8('.'));
  if ((digits | point) != body || digits == 0 || (point & (point - 1)) != 0) return false;

  // Byte places up to the point's take the byte before them (none without
  // a point); places before the first digit are zeroed. In arithmetic, not
  // a branch: whether a token has a point is a coin toss on mixed data.
  const std::uint32_t hasPoint = point != 0 ? 1 : 0;
  fraction = 31 - std::countr_zero(point | 0x80000000u);  // 0 without a point
  const std::uint32_t moved = (point ^ (point - 1)) & (0 - hasPoint);
  const std::uint32_t kept = body << hasPoint;
  const __m256i values =
      _mm256_maskz_mov_epi8(kept, _mm256_mask_blend_epi8(moved, offsets, oneByteOn(offsets)));
  // Pairs, fours, eights as in digitsValue; the four groups are stored for
  // the lanes to combine.
  const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi16(0x010A));
  const __m256i fours = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));
  const __m256i packed = _mm256_packus_epi32(fours, fours);
  const __m256i eights = _mm256_madd_epi16(packed, _mm256_set1_epi32(0x00012710));
  const __m256i inOrder = _mm256_permutevar8x32_epi32(eights, _mm256_setr_epi32(0, 1, 4, 5, 0, 1, 4, 5));
  _mm_store_si128(reinterpret_cast<__m128i*>(groups), _mm256_castsi256_si128(inOrder));
  return true;
}

// 10^i in each 64-bit lane, for 0 <= i <= 19.
[[gnu::always_inline]] DELIM2SVM_AVX512 inline __m512i powersOfTenAt(__m512i i) {
  using numberTokenDetail::powersOfTen;
  const __m512i low = _mm512_loadu_si512(powersOfTen);
  const __m512i middle = _mm512_loadu_si512(powersOfTen + 8);
  const __m512i high = _mm512_loadu_si512(powersOfTen + 12);  // 10^12 .. 10^19
  const __m512i belowSixteen = _mm512_permutex2var_epi64(low, i, middle);
  const __m512i fromTwelve = _mm512_permutexvar_epi64(_mm512_sub_epi64(i, _mm512_set1_epi64(12)), high);
  return _mm512_mask_mov_epi64(belowSixteen,
                               _mm512_cmpge_epi64_mask(i, _mm512_set1_epi64(16)), fromTwelve);
}

// midpointMargins for k = 0 to 13, padded with zeros to the two vectors of
// eight that decideEightLanes takes each lane's margin from (indexes 8 to 15
// from the second).
constexpr std::array<std::uint64_t, 16> paddedMidpointMargins() {
  using numberTokenDetail::midpointMargins;
  static_assert(std::size(midpointMargins) == numberTokenDetail::maxDivisionDigits + 1);
  std::array<std::uint64_t, 16> margins{};
  static_assert(std::size(midpointMargins) <= margins.size());
  for (std::size_t k = 0; k < std::size(midpointMargins); ++k) margins[k] = midpointMargins[k];
  return margins;
}

// The middle step of the AVX-512 path: decideFromDigits for eight tokens at
// once, one per 64-bit lane, without a branch. value holds the integers
// their digits spell (below 10^19), fraction how many digits follow each
// point. The division by 10^k is made in doubles: the quotient is below
// 10^6 and the double product is within 4 * 10^-16 of it, relatively, so
// the truncated product is off by at most one, which one step each way puts
// right (then 0 <= value - quotient * 10^k < 10^k exactly). Its length is
// one vector kernel whose steps pass eight lanes from register to register:
// cut into functions, they would only hand the same vectors on.
[[gnu::always_inline]] DELIM2SVM_AVX512 inline void decideEightLanes(batchDecisions& batch,
                                                                   int group) {
  // The values from the groups of the eight tokens (four tokens a vector):
  // up to 19 digits fit, and a token with more is no longer plain.
  const __m512i firstFour = _mm512_load_si512(batch.groups[group]);
  const __m512i lastFour = _mm512_load_si512(batch.groups[group + 4]);
  auto groupOfEach = [&](int g) DELIM2SVM_AVX512 {
    const __m512i index = _mm512_setr_epi32(g, 4 + g, 8 + g, 12 + g, 16 + g, 20 + g, 24 + g,
                                            28 + g, 0, 0, 0, 0, 0, 0, 0, 0);
    return _mm512_cvtepu32_epi64(
        _mm512_castsi512_si256(_mm512_permutex2var_epi32(firstFour, index, lastFour)));
  };
  const __m512i eightDigits = _mm512_set1_epi64(100000000);
  const __m512i group1 = groupOfEach(1);
  const __mmask8 tooLong =
      _mm512_cmpneq_epu64_mask(groupOfEach(0), _mm512_setzero_si512()) |
      _mm512_cmpge_epu64_mask(group1, _mm512_set1_epi64(1000));
  batch.plain &= ~(std::uint32_t{tooLong} << group);
  const __m512i value = _mm512_mask_mov_epi64(
      _mm512_add_epi64(
          _mm512_mullo_epi64(_mm512_add_epi64(_mm512_mullo_epi64(group1, eightDigits),
                                              groupOfEach(2)),
                             eightDigits),
          groupOfEach(3)),
      tooLong, _mm512_set1_epi64(1));
  _mm512_store_si512(batch.values + group, value);
  const __m512i fraction = _mm512_load_si512(batch.fractions + group);
  const __m512i one = _mm512_set1_epi64(1);
  const __m512i bits = _mm512_sub_epi64(_mm512_set1_epi64(64), _mm512_lzcnt_epi64(value));
  const __m512i guess = _mm512_srli_epi64(
      _mm512_mullo_epi64(bits, _mm512_set1_epi64(log10TwoMultiplier)), log10TwoShift);
  const __m512i significant = _mm512_mask_add_epi64(
      guess, _mm512_cmpge_epu64_mask(value, powersOfTenAt(guess)), guess, one);
  const __m512i k = _mm512_sub_epi64(significant, _mm512_set1_epi64(6));
  const __mmask8 longer = _mm512_cmpge_epi64_mask(k, one);  // more than six digits
  const __m512i divided = _mm512_max_epi64(k, one);
  const __m512i unit = powersOfTenAt(divided);

  alignas(64) static constexpr double inverses[16] = {1,     1e-1,  1e-2,  1e-3,  1e-4,  1e-5,
                                                      1e-6,  1e-7,  1e-8,  1e-9,  1e-10, 1e-11,
                                                      1e-12, 1e-13, 1e-14, 1e-15};
  const __m512d inverse = _mm512_permutex2var_pd(_mm512_load_pd(inverses), divided,
                                                 _mm512_load_pd(inverses + 8));
  __m512i quotient = _mm512_cvttpd_epu64(_mm512_mul_pd(_mm512_cvtepu64_pd(value), inverse));
  __m512i tail = _mm512_sub_epi64(value, _mm512_mullo_epi64(quotient, unit));
  const __mmask8 under = _mm512_cmplt_epi64_mask(tail, _mm512_setzero_si512());
  quotient = _mm512_mask_sub_epi64(quotient, under, quotient, one);
  tail = _mm512_mask_add_epi64(tail, under, tail, unit);
  const __mmask8 over = _mm512_cmpge_epu64_mask(tail, unit);
  quotient = _mm512_mask_add_epi64(quotient, over, quotient, one);
  tail = _mm512_mask_sub_epi64(tail, over, tail, unit);

  const __m512i twiceTail = _mm512_add_epi64(tail, tail);
  const __mmask8 roundUp = _mm512_cmpgt_epu64_mask(twiceTail, unit);
  const __m512i distance = _mm512_abs_epi64(_mm512_sub_epi64(twiceTail, unit));
  alignas(64) static constexpr std::array<std::uint64_t, 16> margins = paddedMidpointMargins();
  const __m512i margin = _mm512_permutex2var_epi64(_mm512_load_si512(margins.data()), divided,
                                                   _mm512_load_si512(margins.data() + 8));
  batch.nearMidpoint |= std::uint32_t{static_cast<std::uint8_t>(
                            longer & _mm512_cmple_epu64_mask(distance, margin))}
                        << group;

  const __m512i scaled = _mm512_mullo_epi64(
      value, powersOfTenAt(_mm512_max_epi64(_mm512_sub_epi64(_mm512_setzero_si512(), k),
                                            _mm512_setzero_si512())));
  __m512i head = _mm512_mask_blend_epi64(
      longer, scaled, _mm512_mask_add_epi64(quotient, roundUp, quotient, one));
  const __mmask8 carried = _mm512_cmpeq_epi64_mask(head, _mm512_set1_epi64(1000000));
  head = _mm512_mask_mov_epi64(head, carried, _mm512_set1_epi64(100000));
  __m512i exponent = _mm512_sub_epi64(_mm512_sub_epi64(significant, one), fraction);
  exponent = _mm512_mask_add_epi64(exponent, carried, exponent, one);

  // The six digits of head (below 10^6) as text: three pairs, then the
  // tens and ones of each (x / 10000, x / 100 and x / 10 as multiplications
  // that are exact in these ranges: byTenThousand and the others above).
  const __m512i high = _mm512_srli_epi64(
      _mm512_mul_epu32(head, _mm512_set1_epi64(byTenThousand.multiplier)), byTenThousand.shift);
  const __m512i rest = _mm512_sub_epi64(head, _mm512_mul_epu32(high, _mm512_set1_epi64(10000)));
  const __m512i middle = _mm512_srli_epi64(
      _mm512_mul_epu32(rest, _mm512_set1_epi64(byHundred.multiplier)), byHundred.shift);
  const __m512i low = _mm512_sub_epi64(rest, _mm512_mul_epu32(middle, _mm512_set1_epi64(100)));
  __m512i text = _mm512_set1_epi64(0x303030303030);
  int shift = 0;
  for (const __m512i pair : {high, middle, low}) {
    const __m512i tens = _mm512_srli_epi64(
        _mm512_mul_epu32(pair, _mm512_set1_epi64(byTen.multiplier)), byTen.shift);
    const __m512i ones = _mm512_sub_epi64(pair, _mm512_mul_epu32(tens, _mm512_set1_epi64(10)));
    text = _mm512_add_epi64(text, _mm512_sll_epi64(tens, _mm_cvtsi32_si128(shift)));
    text = _mm512_add_epi64(text, _mm512_sll_epi64(ones, _mm_cvtsi32_si128(shift + 8)));
    shift += 16;
  }
  const __m512i nonzero = _mm512_xor_si512(text, _mm512_set1_epi64(0x303030303030));
  const __m512i digits = _mm512_add_epi64(
      _mm512_srli_epi64(_mm512_sub_epi64(_mm512_set1_epi64(63), _mm512_lzcnt_epi64(nonzero)), 3),
      one);
  _mm512_store_si512(batch.sixDigits + group, text);
  _mm512_store_si512(batch.digits + group, digits);
  _mm512_store_si512(batch.exponents + group, exponent);
}

// White space (' ', '\t'..'\r') in the 64 bytes at p, one bit a byte.
[[gnu::always_inline]] DELIM2SVM_AVX512 inline std::uint64_t spacesAvx512(const char* p) {
  const __m512i bytes = _mm512_loadu_si512(p);
  return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' ')) |
         _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(9)), _mm512_set1_epi8(4));
}

// The tokens of a batch: 64 bytes at a time, every token that starts and
// ends (at white space) before end is found from the window's white-space
// mask. Stops when tokenBatchSize tokens are in, at a token that reaches
// end, or at one that fills a whole window. Sets each token's start and end.
template <typename Spaces>
[[gnu::always_inline]] inline int findTokens(const char* first, const char* end,
                                             decidedToken* tokens, Spaces&& spaces) {
  int count = 0;
  const char* window = first;
  while (count < tokenBatchSize && window < end) {
    const auto available = static_cast<std::size_t>(end - window);
    const std::uint64_t inside = available >= 64 ? ~std::uint64_t{0}
                                                  : (std::uint64_t{1} << available) - 1;
    const std::uint64_t space = spaces(window) & inside;
    const std::uint64_t text = ~space & inside;
    std::uint64_t starts = text & ~(text << 1);
    std::uint64_t ends = space & (text << 1);  // the white space right after a token
    const char* next = window + (available >= 64 ? 64 : available);
    while (starts != 0) {
      const int at = std::countr_zero(starts);
      if (ends == 0 || count == tokenBatchSize) {  // the token goes on past the window
        next = window + at;
        break;
      }
      decidedToken& token = tokens[count++];
      token.start = window + at;
      token.end = window + std::countr_zero(ends);
      starts &= starts - 1;
      ends &= ends - 1;
    }
    if (next == window) break;  // a token of 64 bytes or more
    window = next;
  }
  return count;
}

}  // namespace

// Three steps, each over the whole batch, so that the processor overlaps
// the tokens (one token's steps depend on each other, the tokens do not):
// each token's digits into four eight-digit groups; the decisions, eight
// tokens at once, one per lane; each token's text.
DELIM2SVM_AVX512 int decideTokensAvx512(const char* first, const char* end,
                                        decidedToken* tokens) noexcept {
  const int count = findTokens(first, end, tokens,
                               [](const char* p) DELIM2SVM_AVX512 { return spacesAvx512(p); });
  batchDecisions batch;
  for (int i = 0; i < count; ++i) {
    const auto length = static_cast<int>(tokens[i].end - tokens[i].start);
    int fraction = 0;
    bool minus = false;
    const bool isPlain =
        length < 32 && tokenDigitsAvx512(tokens[i].start, length, batch.groups[i], fraction, minus);
    if (!isPlain) {  // the value 1 stands in
      batch.groups[i][0] = batch.groups[i][1] = batch.groups[i][2] = 0;
      batch.groups[i][3] = 1;
    }
    batch.fractions[i] = fraction;
    batch.plain |= std::uint32_t{isPlain} << i;
    batch.negative |= std::uint32_t{minus} << i;
  }
  for (int i = count; i % 8 != 0; ++i) {  // the lanes after the last token, set
    batch.groups[i][0] = batch.groups[i][1] = batch.groups[i][2] = 0;
    batch.groups[i][3] = 1;
    batch.fractions[i] = 0;
  }
  for (int group = 0; group < count; group += 8) decideEightLanes(batch, group);
  writeTexts(batch, tokens, count);
  return count;
}
