#pragma once

#include <QDate>

#include <string_view>

// Expiry dates are kept as days since 1899-12-30 (0: not known).
double ExpiryDaysOf(const QDate &date);
QDate ExpiryDateOf(double days); // invalid for 0

// A date as registries write it: 2020-08-04T11:35:07Z, 2015.03.05,
// 2015/04/28, "2026. 08. 13.", 31-Jul-2014, 21-March-2015, 30/12/2017 (day
// first), "Fri Apr 18 23:59:59 GMT 2014", found anywhere in the field's
// first 100 bytes. Days since 1899-12-30; 0 when none is found.
double ParseRecordDate(std::string_view text);
