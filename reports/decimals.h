// The decimals setting: dialog 1211 "Formato decimal" and the DECI statement.
#pragma once

namespace tarsil {

inline constexpr int kDecimalsDialog = 1211;
inline constexpr int kFirstDecimalsRadio = 6001;  // "Sin decimales"; 6007 "Seis decimales"
inline constexpr int kLastDecimalsRadio = 6007;

// The decimals module's own copy, carried between chooseDecimals and its dialog and set by DECI.
int& dialogDecimals();

}  // namespace tarsil
