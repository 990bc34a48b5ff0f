#pragma once
// The product's own facts and the maker's contact details, in one place.
// The maker's details are fictional and live under the reserved .example
// domain, so no link ever reaches a real site.

namespace product_facts {

inline constexpr char productName[] = "Pixolune";
inline constexpr char version[] = "3.1.0.5664";
inline constexpr char shortVersion[] = "3.1";
inline constexpr char buildNumber[] = "5664";
inline constexpr int versionMajor = 3;
inline constexpr int versionMinor = 1;
inline constexpr int versionHotfix = 0;
inline constexpr int versionRevision = 5664;
inline constexpr char buildTime[] = "2022-09-02 17:16:53";
inline constexpr char architecture[] = "x64";

inline constexpr char makerCompany[] = "Veltrano";
inline constexpr char makerAddress[] = "12 Fringe Row, Wavefront Vale";
inline constexpr char makerSite[] = "https://www.veltrano.example";
inline constexpr char makerSiteText[] = "www.veltrano.example";
inline constexpr char makerContactPage[] = "https://www.veltrano.example/support/contact";
inline constexpr char makerSoftwareSupportEmail[] = "software-support@veltrano.example";
inline constexpr char updateServerHost[] = "update.veltrano.example";
inline constexpr unsigned short updateServerPort = 443;

} // namespace product_facts
