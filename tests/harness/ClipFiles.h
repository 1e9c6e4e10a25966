#pragma once
// Clip files for the dialog to show: built by the fixture builders and written into the folder
// the harness writes into, or the real camera samples. Paths are Windows paths as the editor's
// Information palette would list them (Z:\... for the Linux file system under Wine).
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Frames and rate of the built camcorder stream and XAVC clip.
inline constexpr int kBuiltFrames = 250;
inline constexpr int kBuiltFramesPerSecond = 25;

// A camcorder transport stream: 10 s at 25p in GOPs of 12, Sony-like recording data with a GPS
// position in every picture; the clock advances each second and the F-number each frame.
const std::wstring& CamcorderStream();
// The same stream under a name outside the ANSI code page.
const std::wstring& CamcorderStreamWithWideName();
// The same stream where a copied card puts it: more than 300 characters of path, with "&" in a
// folder's name, through folders the system's plain 260-character form cannot reach.
const std::wstring& CamcorderStreamOnLongPath();
// The same stream remuxed for players: bare 188-byte packets, the video on another PID.
const std::wstring& RemuxedStream();
// The same camera's H.264 pictures (GOPs of 6, recording data in the I and P pictures) in an
// MP4 file, a QuickTime file without a file type box, and a Matroska file.
const std::wstring& Mp4Movie();
const std::wstring& QuickTimeMovie();
const std::wstring& MatroskaMovie();
// An XAVC clip of the same length whose records change the aperture every 50 frames.
const std::wstring& XavcClip();
// A JPEG still with Exif and GPS data; its picture is 4896x3672 (4:3).
const std::wstring& BuiltStill();

// A file holding these bytes, written under the name into the clip folder.
std::wstring WriteClip(const std::wstring& name, const std::vector<std::uint8_t>& bytes);
// A path in the clip folder where no file is.
std::wstring MissingClip();
// A path of more than 300 characters, beside the long one, where no file is.
std::wstring MissingClipOnLongPath();
// The real sample of that name, empty when the samples are not there.
std::wstring Sample(const std::wstring& name);

}  // namespace host
