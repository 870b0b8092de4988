#pragma once

#include "records/DecidedRows.h"
#include "util/WorkProgress.h"

#include <QDateTime>
#include <QString>

#include <string>

// The file formats a result list is saved in, rows in the list's current
// order: two for people (GB2312/GBK bytes, CR LF after every line) and two
// for programs.
namespace ListExport {

// A detailed list for people to read: the window caption, the date line,
// 87 dashes, a heading and the rows (the taken list with its columns).
// `progress` hears of every few thousand rows and may stop the work
// (TWorkCancelled).
std::string DetailedList(
    const TDecidedRows &list, const QString &windowCaption, const QDateTime &now, const TWorkProgress &progress = {});

// One line per row: the name before its first ".".
std::string WordLibrary(const TDecidedRows &list, const TWorkProgress &progress = {});

// The rows as the command line's records (RecordFormat), UTF-8: CSV with a
// header line (a byte-order mark first, so that spreadsheets read it as
// UTF-8; CR LF line ends), or a JSON array of objects, one per line.
std::string CsvList(const TDecidedRows &list, const TWorkProgress &progress = {});
std::string JsonList(const TDecidedRows &list, const TWorkProgress &progress = {});

// "域名查询(YY年MM月DD日 ddd)" and "域名字典(YY年MM月DD日 ddd)", ddd the locale's
// short weekday name.
QString DefaultListFileName(const QDateTime &now);
QString DefaultLibraryFileName(const QDateTime &now);

} // namespace ListExport
