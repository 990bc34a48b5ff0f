#pragma once
// The machine most detection tests run on: two adapters, a primary monitor
// on the NVIDIA card with a TARVO-2.1 beside it (in limited colour range),
// and a SOLV-2 on the Intel adapter cloned onto the primary monitor.

inline const char* const twoAdaptersTwoSlms = R"(
adapter gpu0 pci=10DE:2504 subsys=87C11043 rev=A1 luid=0xC6A1:2 desc="NVIDIA GeForce RTX 3060"
adapter igpu pci=8086:9BC8 shared desc="Intel(R) UHD Graphics 630"
driver  gpu0 nvidia
driver  igpu intel
monitor desk adapter=gpu0 connector=DP   id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm  adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
monitor solv adapter=igpu connector=DP   id=QVR product=0x9518 name="QV SOLV-2" serial=937420001
screen  desk 1920x1080@60 at 0,0 primary
screen  slm  1920x1080@60 at 1920,0
screen  solv 3840x2160@60 at 0,0
modes   solv 3840x2160@60 4000x2464@60
nvidia  slm range=limited
)";
