// WinInet's FTP client (wininet.dll) as the components use it: a session,
// an FTP connection that logs in when it is made, a search of the login
// folder by pattern, a binary or text download to a local file, and the
// closing of handles. Failures answer NULL or FALSE and set the calling
// thread's last error (platform/win32/error.h) to WinInet's codes below.
//
// Differences from Windows:
// - FTP only: no HTTP, no upload, no folder changes, no file handles.
// - A connection's handle stands for a logged-in control connection; when
//   the server drops it between calls, the next call connects and logs in
//   again with the same account.
// - Searches list the server's folder by name (NLST) and match the pattern
//   here (`*` any run, `?` one character, ASCII case ignored); nothing is
//   cached, so every search reloads the listing (INTERNET_FLAG_RELOAD or
//   not). Found entries carry the name and FILE_ATTRIBUTE_NORMAL only.
// - The FTP port of every connection is the environment variable
//   FTP_SERVER_PORT when it is set (tests serve on free ports).
// - A download is held in memory and then written as a new file of this
//   user only (mode 0600) renamed over the local path, so a failed transfer
//   leaves an existing file as it was.
// - A control or data connection silent for 60 s fails with
//   ERROR_INTERNET_TIMEOUT.
// - Every request to the server (the login, a search's listing, a download)
//   is bounded, so a server that sends without end or drips its bytes
//   cannot exhaust memory or hold the caller:
//   - a listing or download longer than FTP_MAX_TRANSFER_BYTES bytes
//     (default 8 MiB) fails with ERROR_FILE_TOO_LARGE;
//   - a request not ended after FTP_TRANSFER_TIMEOUT_S seconds (default 60,
//     reconnecting and logging in again included) fails with
//     ERROR_INTERNET_TIMEOUT.
//   Both are read at each request; a value that is not a number from 1 up
//   (for the time-out up to 86400) is traced and the default applies.
// - InternetGetLastResponseInfo tells why the thread's last request failed,
//   in this layer's or libcurl's words rather than the server's reply.
// - Proxies: INTERNET_OPEN_TYPE_PRECONFIG follows the environment's
//   ftp_proxy / all_proxy / no_proxy; INTERNET_OPEN_TYPE_DIRECT uses none.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

struct InternetHandle;
using HINTERNET = InternetHandle*;
using INTERNET_PORT = WORD;

inline constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
inline constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;

inline constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
inline constexpr DWORD INTERNET_SERVICE_FTP = 1;

inline constexpr DWORD INTERNET_FLAG_PASSIVE = 0x08000000;
inline constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
inline constexpr DWORD FTP_TRANSFER_TYPE_ASCII = 0x00000001;
inline constexpr DWORD FTP_TRANSFER_TYPE_BINARY = 0x00000002;

// InternetSetOption on a session; the buffer holds a DWORD.
inline constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;  // milliseconds
inline constexpr DWORD INTERNET_OPTION_CONNECT_RETRIES = 3;

inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;

inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_WRITE_FAULT = 29;
// A listing or download longer than the transfer limit.
inline constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
inline constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
// The server refused a command; the transfer or search did not happen.
inline constexpr DWORD ERROR_INTERNET_EXTENDED_ERROR = 12003;
inline constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
inline constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr DWORD ERROR_INTERNET_INVALID_OPTION = 12009;
inline constexpr DWORD ERROR_INTERNET_BAD_OPTION_LENGTH = 12010;
// The server refused the account.
inline constexpr DWORD ERROR_INTERNET_INCORRECT_PASSWORD = 12014;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
// No connection could be made to the server.
inline constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr DWORD ERROR_FTP_DROPPED = 12111;

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  char cFileName[260];
  char cAlternateFileName[14];
};
using WIN32_FIND_DATA = WIN32_FIND_DATAA;
using LPWIN32_FIND_DATA = WIN32_FIND_DATAA*;

// A session: connect time-out 60000 ms and 5 connect retries until set.
// `agent` may be null; proxy and bypass lists are not supported (null).
HINTERNET InternetOpen(LPCSTR agent, DWORD access_type, LPCSTR proxy, LPCSTR proxy_bypass,
                       DWORD flags);

// INTERNET_OPTION_CONNECT_TIMEOUT or _RETRIES on a session (a DWORD,
// `length` 4); other options fail with ERROR_INTERNET_INVALID_OPTION.
BOOL InternetSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length);

// Connects to `server` (an address or host name) and logs in with `user`
// and `password` (null: anonymous), in active mode unless
// INTERNET_FLAG_PASSIVE. A connection that cannot be made is tried again
// as the session's retries say, each within its time-out; a refused account
// is not tried again. Errors: ERROR_INTERNET_INCORRECT_PASSWORD,
// ERROR_INTERNET_CANNOT_CONNECT, ERROR_INTERNET_TIMEOUT,
// ERROR_INTERNET_NAME_NOT_RESOLVED, ERROR_INTERNET_EXTENDED_ERROR.
HINTERNET InternetConnect(HINTERNET session, LPCSTR server, INTERNET_PORT port, LPCSTR user,
                          LPCSTR password, DWORD service, DWORD flags, DWORD_PTR context);

// The first entry of the login folder whose name matches `pattern` (null
// or "*": every entry), in the server's order; the rest come from
// InternetFindNextFile. No match: NULL with ERROR_NO_MORE_FILES. `data` is
// untouched on failure.
HINTERNET FtpFindFirstFile(HINTERNET connection, LPCSTR pattern, LPWIN32_FIND_DATA data,
                           DWORD flags, DWORD_PTR context);
// The next match; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL InternetFindNextFile(HINTERNET find, LPVOID data);

// Downloads `remote` (a name in the login folder, or a path; sent as it
// stands, CR, LF and NUL refused with ERROR_INVALID_PARAMETER) to `local`.
// With `fail_if_exists` an existing local file gives ERROR_FILE_EXISTS;
// otherwise it is replaced. A file the server refuses gives
// ERROR_INTERNET_EXTENDED_ERROR; a local file that cannot be written
// ERROR_ACCESS_DENIED (a link or another user's file) or ERROR_WRITE_FAULT.
BOOL FtpGetFile(HINTERNET connection, LPCSTR remote, LPCSTR local, BOOL fail_if_exists,
                DWORD attributes, DWORD flags, DWORD_PTR context);

// Why the calling thread's last request to a server failed, in this
// layer's or libcurl's words: `error` gets the last error that call set,
// `buffer` the text and its terminator, `length` the text's size without
// the terminator. After a request that succeeded the text is empty and
// `error` 0; calls refused before any request leave both as they were.
// On entry `length` holds the buffer's size; a null or too small buffer
// gives FALSE with ERROR_INSUFFICIENT_BUFFER, `length` set to the size
// needed (terminator included) and `error` and `buffer` untouched.
BOOL InternetGetLastResponseInfo(LPDWORD error, LPSTR buffer, LPDWORD length);

// Closes any handle of this layer; FALSE with ERROR_INVALID_HANDLE for one
// that is not open. A session's connections and searches stay usable until
// they are closed themselves.
BOOL InternetCloseHandle(HINTERNET handle);
