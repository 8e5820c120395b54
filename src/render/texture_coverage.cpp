/*
 * Scans the alpha bytes of an uploaded image once and keeps the findings under the texture's name
 * for later lookups. If the pixel buffer is smaller than pitch times height, no pixel is read and
 * the cautious answer is stored: all rows see-through, no opaque run, visible across the full
 * width.
 */
#include "render/texture_coverage.h"

#include <algorithm>
#include <utility>

namespace {

std::vector<std::pair<GLuint, AlphaCoverage>> recorded;

std::uint8_t alphaAt(const ImageBuffer& image, int x, int y)
{
    // The pitch counts bytes and alpha is the last of a texel's four, so x = 2 reads byte 11 of
    // its row.
    return image.pixels[static_cast<std::size_t>(y) * image.pitch + 4 * static_cast<std::size_t>(x) + 3];
}

}  // namespace

void recordAlphaCoverage(GLuint texture, const ImageBuffer& image)
{
    AlphaCoverage coverage;
    coverage.width = image.width;
    coverage.height = image.height;
    coverage.seeThroughRows.assign(static_cast<std::size_t>(image.height), 0);
    coverage.seeThroughColumns.assign(static_cast<std::size_t>(image.width), 0);
    // Uploaded without contents: nothing is known to be opaque.
    const bool filled =
        image.pixels.size() >= static_cast<std::size_t>(image.pitch) * static_cast<std::size_t>(image.height);
    // Whole rows that are see-through first (the background map's unwritten
    // first row), then the columns of every other see-through texel (its
    // unwritten first column).
    for (int y = 0; y < image.height; ++y) {
        // Stays true when the pixels are unknown, as the inner loop then never runs, and so marks
        // the row.
        bool whole = true;
        for (int x = 0; x < image.width && whole && filled; ++x) whole = alphaAt(image, x, y) < 255;
        coverage.seeThroughRows[static_cast<std::size_t>(y)] = whole ? 1 : 0;
    }
    for (int y = 0; y < image.height && filled; ++y) {
        // Without this skip, one wholly see-through row would mark every column.
        if (coverage.seeThroughRows[static_cast<std::size_t>(y)] != 0) continue;
        for (int x = 0; x < image.width; ++x)
            if (alphaAt(image, x, y) < 255) coverage.seeThroughColumns[static_cast<std::size_t>(x)] = 1;
    }

    coverage.opaqueStart.assign(static_cast<std::size_t>(image.height), 0);
    coverage.opaqueEnd.assign(static_cast<std::size_t>(image.height), 0);
    for (int y = 0; y < image.height && filled; ++y) {
        int bestStart = 0, bestEnd = 0;
        for (int x = 0; x < image.width;) {
            if (alphaAt(image, x, y) < 255) {
                ++x;
                continue;
            }
            int end = x;
            while (end < image.width && alphaAt(image, end, y) == 255) ++end;
            // Strictly longer, so the first of equal runs wins. Alphas 255, 255, 0, 255, 255, 255
            // give [0, 2), then [3, 6), which is kept.
            if (end - x > bestEnd - bestStart) bestStart = x, bestEnd = end;
            x = end;
        }
        coverage.opaqueStart[static_cast<std::size_t>(y)] = bestStart;
        coverage.opaqueEnd[static_cast<std::size_t>(y)] = bestEnd;
    }
    // Unknown contents count as visible everywhere.
    coverage.visibleStart.assign(static_cast<std::size_t>(image.height), 0);
    coverage.visibleEnd.assign(static_cast<std::size_t>(image.height), filled ? 0 : image.width);
    for (int y = 0; y < image.height && filled; ++y) {
        // Alphas 0, 9, 0, 200 give first = 1 and last = 3, stored as [1, 4) with the clear gap
        // inside. A wholly clear row leaves last at -1 and keeps the empty span 0, 0.
        int first = image.width, last = -1;
        for (int x = 0; x < image.width; ++x)
            if (alphaAt(image, x, y) > 0) {
                first = std::min(first, x);
                last = x;
            }
        if (last >= 0) {
            coverage.visibleStart[static_cast<std::size_t>(y)] = first;
            coverage.visibleEnd[static_cast<std::size_t>(y)] = last + 1;
        }
    }

    // GL may reuse a deleted texture's name, so an existing entry is overwritten and names stay
    // unique in the list.
    for (auto& [name, known] : recorded)
        if (name == texture) {
            known = std::move(coverage);
            return;
        }
    recorded.emplace_back(texture, std::move(coverage));
}

// The pointer leads into the list itself: recording another texture may move the entries, so look
// it up again after any upload.
const AlphaCoverage* findAlphaCoverage(GLuint texture)
{
    for (const auto& [name, known] : recorded)
        if (name == texture) return &known;
    return nullptr;
}
