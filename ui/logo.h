#pragma once
// The header logo and the window icon, from logo2.png and its high-resolution copy
// logo2@2x.png (twice as wide and as high, Qt's "@2x" name), read where the program's images
// are (ui/images.h). A file that is missing, unreadable or not an image falls back: the @2x to
// the logo2.png beside it, logo2.png to the copy built into the program, which carries both.

#include <QIcon>
#include <QPixmap>

namespace orvasta {

// The logo for a screen of `device_pixel_ratio`: as large on screen as logo2.png is at 100 %
// (48 × 48 for the program's own), drawn from the image with the most detail for it, with one
// image pixel per device pixel so that it shows sharp at 125 and 150 % too.
QPixmap header_logo(qreal device_pixel_ratio);

// The window icon, holding logo2.png and, when it can be read, logo2@2x.png.
QIcon logo_icon();

}  // namespace orvasta
