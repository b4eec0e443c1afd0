// Results of GetMAPIData and GetWABData besides a count of files.
#pragma once

namespace mfd::bookbridges {

inline constexpr int kNotConfigured = -601;  // no vCard location set
inline constexpr int kSourceUnreadable = -602;
inline constexpr int kNoMemory = -603;
inline constexpr int kExchangeNotWritable = -604;
inline constexpr int kBadArgument = -605;
inline constexpr int kNoCard = -606;

// REG_SZ values under the viewer utility's key.
inline constexpr char kSettingsKey[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility";
inline constexpr char kMapiFolderValue[] = "MAPI vCard Folder";
inline constexpr char kWabFileValue[] = "WAB vCard File";

}  // namespace mfd::bookbridges
