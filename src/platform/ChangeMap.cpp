/*
 * Keeps one bit per piece (a run of Piece columns) for each row of a width × height area, set when
 * something drew there, packed WordBits pieces to a word. Resize sizes the bits and must come
 * before any marking; it marks everything, and Clear empties the map again. Mark, MarkAll and
 * MarkPiece set bits, and Add ORs in another map of the same size. Touches, Bounds and Rects read
 * the bits back; Rects gives rectangles grown downward over identical runs, which JoinNearby can
 * then merge further.
 */
#include "ChangeMap.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <stdexcept>

void TChangeMap::Resize(std::int32_t width, std::int32_t height)
{
    // Negative sizes count as zero, giving an empty map.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Pieces and words round up; with a Piece of 16 a width of 40 needs 3 pieces, the last
    // covering only columns 32–39.
    pieces_ = (width_ + Piece - 1) / Piece;
    words_ = (pieces_ + WordBits - 1) / WordBits;
    bits_.assign(std::size_t(words_) * std::size_t(height_), 0);
    // Runs in a row are separated by unchanged pieces, so a row holds at most (pieces + 1) / 2 of
    // them; reserving that lets Rects track runs without allocating.
    const std::size_t mostRuns = std::size_t(pieces_ + 1) / 2;
    runsAbove_.reserve(mostRuns);
    runsHere_.reserve(mostRuns);
    MarkAll();
}

TChangeMap::TWord TChangeMap::RunBits(std::int32_t word, std::int32_t first, std::int32_t last)
{
    // The mask of bits first to last that fall in this word, in the word's own numbering; with
    // WordBits 64, word 1, first 60 and last 70 give bits 0 to 6.
    const std::int32_t from = std::max(first - word * WordBits, 0);
    const std::int32_t to = std::min(last - word * WordBits, WordBits - 1);
    // Shifting a word by its full width is undefined, so a run reaching the word's top bit takes
    // all ones.
    const TWord upToTo = to == WordBits - 1 ? ~TWord{0} : (TWord{1} << (to + 1)) - 1;
    return upToTo & ~((TWord{1} << from) - 1);
}

std::optional<TChangeMap::TPieces> TChangeMap::PiecesOf(const TRect& rect) const
{
    const std::int32_t left = std::max(rect.left, 0), right = std::min(rect.right, width_);
    const std::int32_t top = std::max(rect.top, 0), bottom = std::min(rect.bottom, height_);
    if (left >= right || top >= bottom) return std::nullopt;
    // last is the piece of the rectangle's final column, right − 1, so a rectangle ending on a
    // piece boundary does not mark the next piece.
    return TPieces{top, bottom, left / Piece, (right - 1) / Piece};
}

// Word by word, so that a tall rectangle costs one OR a row.
void TChangeMap::MarkRuns(const TPieces& p)
{
    for (std::int32_t word = p.first / WordBits; word <= p.last / WordBits; ++word) {
        const TWord bits = RunBits(word, p.first, p.last);
        for (std::int32_t row = p.top; row < p.bottom; ++row) RowBits(row)[word] |= bits;
    }
}

void TChangeMap::Mark(const TRect& rect)
{
    if (const std::optional<TPieces> pieces = PiecesOf(rect)) MarkRuns(*pieces);
}

void TChangeMap::MarkPiece(std::int32_t piece, std::int32_t row)
{
    if (piece < 0 || piece >= pieces_ || row < 0 || row >= height_)
        throw std::out_of_range("TChangeMap: a piece outside the bitmap");
    RowBits(row)[piece / WordBits] |= TWord{1} << (piece % WordBits);
}

void TChangeMap::MarkAll()
{
    // A zero-width area has no pieces and nothing to mark.
    if (pieces_ > 0) MarkRuns(TPieces{0, height_, 0, pieces_ - 1});
}

void TChangeMap::Add(const TChangeMap& other)
{
    if (other.width_ != width_ || other.height_ != height_)
        throw std::invalid_argument("TChangeMap: adding a map of another size");
    std::transform(bits_.begin(), bits_.end(), other.bits_.begin(), bits_.begin(), std::bit_or<>());
}

void TChangeMap::Clear() { std::fill(bits_.begin(), bits_.end(), 0); }

bool TChangeMap::Touches(const TRect& rect) const
{
    const std::optional<TPieces> p = PiecesOf(rect);
    if (!p) return false;
    for (std::int32_t word = p->first / WordBits; word <= p->last / WordBits; ++word) {
        const TWord bits = RunBits(word, p->first, p->last);
        for (std::int32_t row = p->top; row < p->bottom; ++row)
            if (RowBits(row)[word] & bits) return true;
    }
    return false;
}

TRect TChangeMap::Bounds() const
{
    TRect bounds{};
    // first starts past any piece so min finds the leftmost; end, one past the rightmost changed
    // piece, stays 0 when nothing is marked.
    std::int32_t first = pieces_, end = 0;
    for (std::int32_t row = 0; row < height_; ++row) {
        const TWord* bits = RowBits(row);
        const std::int32_t here = Find(bits, 0, true);
        if (here == pieces_) continue;
        // bounds.bottom is 0 only before the first changed row, since afterwards it is row + 1.
        if (bounds.bottom == 0) bounds.top = row;
        bounds.bottom = row + 1;
        first = std::min(first, here);
        for (std::int32_t word = words_ - 1; word >= 0; --word)
            if (bits[word] != 0) {
                // WordBits − countl_zero is one past the highest set bit within the word, so
                // adding word × WordBits gives one past the rightmost changed piece.
                end = std::max(end, word * WordBits + WordBits - std::countl_zero(bits[word]));
                break;
            }
    }
    if (end == 0) return {};
    // Pieces back to columns, the right edge cut at the width where the last piece is partial.
    return {first * Piece, bounds.top, std::min(end * Piece, width_), bounds.bottom};
}

std::int32_t TChangeMap::Find(const TWord* row, std::int32_t from, bool changed) const
{
    while (from < pieces_) {
        const std::int32_t word = from / WordBits;
        // When looking for unchanged pieces the word is inverted, which also sets the unused bits
        // past pieces_ in the last word; the min below keeps the answer at pieces_.
        const TWord bits = (changed ? row[word] : ~row[word]) >> (from % WordBits);
        if (bits != 0) return std::min(pieces_, from + std::countr_zero(bits));
        from = (word + 1) * WordBits;
    }
    return pieces_;
}

// A run with the same pieces as a rectangle that ends just above it extends
// that rectangle downward instead of starting one. Both rows' runs are in
// order, so the one above with the same first piece is found by walking along.
void TChangeMap::Rects(std::vector<TRect>& out) const
{
    // Each entry holds a run's first piece and the index in out of the rectangle it belongs to;
    // out is appended to, not cleared, so indices count from whatever it already held.
    runsAbove_.clear();
    for (std::int32_t row = 0; row < height_; ++row) {
        runsHere_.clear();
        const TWord* bits = RowBits(row);
        auto above = runsAbove_.begin();
        for (std::int32_t first = Find(bits, 0, true); first < pieces_;) {
            const std::int32_t end = Find(bits, first, false);
            const TRect run{first * Piece, row, std::min(end * Piece, width_), row + 1};
            while (above != runsAbove_.end() && above->first < first) ++above;
            // Only a run with the same first piece and the same right edge extends the rectangle;
            // otherwise it starts a new one-row rectangle.
            if (above != runsAbove_.end() && above->first == first && out[above->rect].right == run.right) {
                out[above->rect].bottom = run.bottom;
                runsHere_.push_back({first, above->rect});
            } else {
                runsHere_.push_back({first, out.size()});
                out.push_back(run);
            }
            first = Find(bits, end, true);
        }
        // This row's runs become the ones above the next row; swapping keeps both vectors'
        // capacity.
        std::swap(runsAbove_, runsHere_);
    }
}

namespace {

constexpr std::size_t JoinLookBack = 8;

std::int64_t Area(const TRect& r) { return std::int64_t(r.right - r.left) * (r.bottom - r.top); }

TRect Around(const TRect& a, const TRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

// Merges in place, keeping order: each rectangle is tried against at most JoinLookBack of the most
// recently kept ones and joins the first whose common bounding box exceeds the two areas by no
// more than slack; e.g. 0–10 × 0–1 and 0–10 × 1–2 give 20 − 10 − 10 = 0. Later rectangles then
// meet the grown one.
void JoinNearby(std::vector<TRect>& rects, std::int32_t slack)
{
    std::size_t kept = 0;
    for (const TRect& rect : rects) {
        bool joined = false;
        for (std::size_t back = 1; back <= std::min(kept, JoinLookBack) && !joined; ++back) {
            TRect& near = rects[kept - back];
            const TRect around = Around(near, rect);
            joined = Area(around) - Area(near) - Area(rect) <= slack;
            if (joined) near = around;
        }
        if (!joined) rects[kept++] = rect;
    }
    rects.resize(kept);
}
