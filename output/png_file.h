#pragma once
// The chart image's PNG encoding, chosen for speed: one cheap row filter, zlib's fastest level,
// and the rows compressed in strips on several threads at once, since the file lives only while
// a report is made.

#include <QByteArray>
#include <QImage>

namespace orvasta {

// Encodes `image` as an 8-bit RGB PNG (alpha is dropped) carrying `dots_per_inch` in its pHYs
// chunk. The rows are compressed in `strips` parts at once (0: one per CPU the process may use, up
// to 8, and no strip of fewer than 64 rows), which make one zlib stream, as parallel gzip tools
// make theirs: each part but the last ends on a full flush, and the parts' checksums are combined.
// Any PNG reader reads the file; the pixels are the same whatever the number of strips. Empty when
// the image is null or the memory runs out.
QByteArray encode_png(const QImage& image, int dots_per_inch, int strips = 0);

}  // namespace orvasta
