/*
 * Reads the window's back buffer as packed RGB, flips its rows so the top comes first, and writes
 * a PNG with stb_image_write, printing one line either way.
 */
#include "client/frame_capture.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <glad/gl.h>
#include <stb/stb_image_write.h>

bool CaptureFrame(const std::string& path, int width, int height)
{
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "[capture] failed to write %s: the window has no size\n", path.c_str());
        return false;
    }
    const size_t stride = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> rows(stride * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Alignment 1 keeps each row exactly width * 3 bytes; with the default of 4, a width of 10
    // would pad each 30-byte row to 32.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    // GL reads bottom up; the image starts at the top.
    std::vector<uint8_t> image(rows.size());
    for (int y = 0; y < height; ++y) {
        // Image row y comes from read row height - 1 - y; e.g. with height 3, row 0 comes from row
        // 2.
        const size_t from = static_cast<size_t>(height - 1 - y) * stride;
        std::copy(rows.begin() + static_cast<std::ptrdiff_t>(from),
                  rows.begin() + static_cast<std::ptrdiff_t>(from + stride),
                  image.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * stride));
    }
    // Cleared so that a stale errno is not blamed for an encoding failure.
    errno = 0;
    if (stbi_write_png(path.c_str(), width, height, 3, image.data(), static_cast<int>(stride)) == 0) {
        // The file is opened and written with stdio, which says why in errno.
        std::fprintf(stderr, "[capture] failed to write %s: %s\n", path.c_str(),
                     errno != 0 ? std::strerror(errno) : "the image could not be encoded");
        return false;
    }
    std::printf("[capture] wrote %s (%dx%d)\n", path.c_str(), width, height);
    return true;
}
