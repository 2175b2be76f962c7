// The window's fixed texts and web addresses, exactly as the user sees them. A "\r" in a
// caption breaks its line.
#pragma once

namespace druvenke::texts {

inline constexpr const char* kCaption = "Druvenke fotosh per Tarvoleni ...";
inline constexpr const char* kTreeTitle = "Zgjidh direktorine ...";
inline constexpr const char* kListTitle = "Zgjidh foto per pershtatje";
inline constexpr const char* kInformFriends = "Informoni miqte tuaj per faqen tone...";
inline constexpr const char* kThanks = "Ju FALEMINDERIT ...";
inline constexpr const char* kCtrlClickHint = "Ctrl+Click = Slektimi i me\r shume se nje  fotoje.";
inline constexpr const char* kConvertCaption = "Pershtat per\rTarvoleni";
inline constexpr const char* kResolutionTitle = " Rezolucioni :";
inline constexpr const char* kTimes = "X";
inline constexpr const char* kQuality = "Cilesia";
inline constexpr const char* kBit = "Bit";
inline constexpr const char* kPercent = "%";
inline constexpr const char* kBit24 = "24 Bit";
inline constexpr const char* kBit8 = "8   Bit";
// The count pane: this, the selected count, "/" and the row count.
inline constexpr const char* kCountPrefix = "Per te konvertuar ";
// What assistive technology calls the gauge.
inline constexpr const char* kProgress = "Ecuria";

// What assistive technology calls the banner: what its picture shows.
inline constexpr const char* kBannerName = "Tarvoleni: fotot tuaja ne web";

// The service's address, shown and opened as a bare host name; the banner opens it too.
inline constexpr const char* kServiceAddress = "www.tarvoleni.al";
// The maker's address and the credit line that links to it.
inline constexpr const char* kMakerAddress = "https://druvenke.org";
inline constexpr const char* kCredit = "Programi: Druvenke \u00a9 2026";

}  // namespace druvenke::texts
