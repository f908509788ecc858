// The sentences of CMVK_HTTPNet's error codes: the Windows Internet error numbers with the
// descriptions their documentation gives, and four system error numbers. Each ends in a full
// stop and a blank, but 12111 and 12112, which end in the full stop.
#include "adsync/HttpNet.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace lodgeview {
namespace {

// Rows must stay in ascending order of code, each code once, because GetErrorText binary-searches
// them; a row placed out of order can make its own code and its neighbours come back as "".
// Numbers skipped in the runs, such as 12035 or 12051, have no row and give "". The categories
// FileErrorOf returns (1, 2, 3, 4, 5, 10, 11 and kDiskFullError, 13) have no row either, so a file
// failure's text is "". Each sentence is a string literal with static storage, which every lookup
// copies into a new std::string.
const std::pair<std::uint32_t, const char*> kErrorTexts[] = {
    {6, "The handle that was passed to the API has been either invalidated or closed. "},
    {18, "No more files have been found. "},
    {234, "More data is available. "},
    {259, "No more items have been found. "},
    {12001, "No more handles could be generated at this time. "},
    {12002, "The request has timed out. "},
    {12003, "An extended error was returned from the server. This is typically a string or buffer containing a verbose error message. Call InternetGetLastResponseInfo to retrieve the error text. "},
    {12004, "An internal error has occurred. "},
    {12005, "The URL is invalid. "},
    {12006, "The URL scheme could not be recognized, or is not supported. "},
    {12007, "The server name could not be resolved. "},
    {12008, "The requested protocol could not be located. "},
    {12009, "A request to InternetQueryOption or InternetSetOption specified an invalid option value. "},
    {12010, "The length of an option supplied to InternetQueryOption or InternetSetOption is incorrect for the type of option specified. "},
    {12011, "The request option cannot be set, only queried. "},
    {12012, "The Win32 Internet function support is being shut down or unloaded. "},
    {12013, "The request to connect and log on to an FTP server could not be completed because the supplied user name is incorrect. "},
    {12014, "The request to connect and log on to an FTP server could not be completed because the supplied password is incorrect. "},
    {12015, "The request to connect to and log on to an FTP server failed. "},
    {12016, "The requested operation is invalid. "},
    {12017, "The operation was canceled, usually because the handle on which the request was operating was closed before the operation completed. "},
    {12018, "The type of handle supplied is incorrect for this operation. "},
    {12019, "The requested operation cannot be carried out because the handle supplied is not in the correct state. "},
    {12020, "The request cannot be made via a proxy. "},
    {12021, "A required registry value could not be located. "},
    {12022, "A required registry value was located but is an incorrect type or has an invalid value. "},
    {12023, "Direct network access cannot be made at this time. "},
    {12024, "An asynchronous request could not be made because a zero context value was supplied. "},
    {12025, "An asynchronous request could not be made because a callback function has not been set. "},
    {12026, "The required operation could not be completed because one or more requests are pending. "},
    {12027, "The format of the request is invalid. "},
    {12028, "The requested item could not be located. "},
    {12029, "The attempt to connect to the server failed. "},
    {12030, "The connection with the server has been terminated. "},
    {12031, "The connection with the server has been reset. "},
    {12032, "The Win32 Internet function needs to redo the request. "},
    {12033, "The request to the proxy was invalid. "},
    {12034, "A user interface or other blocking operation has been requested. "},
    {12036, "The request failed because the handle already exists. "},
    {12037, "SSL certificate date that was received from the server is bad. The certificate is expired. "},
    {12038, "SSL certificate common name (host name field) is incorrect, for example, if you entered www.server.com and the common name on the certificate says www.different.com. "},
    {12039, "The application is moving from a non-SSL to an SSL connection because of a redirect. "},
    {12040, "The application is moving from an SSL to an non-SSL connection because of a redirect. "},
    {12041, "The content is not entirely secure. Some of the content being viewed may have come from unsecured servers. "},
    {12042, "The application is posting and attempting to change multiple lines of text on a server that is not secure. "},
    {12043, "The application is posting data to a server that is not secure. "},
    {12044, "The server is requesting client authentication. "},
    {12045, "The function is unfamiliar with the Certificate Authority that generated the server's certificate. "},
    {12046, "Client authorization is not set up on this computer. "},
    {12047, "The application could not start an asynchronous thread. "},
    {12048, "The function could not handle the redirection, because the scheme changed (for example, HTTP to FTP). "},
    {12049, "Another thread has a password dialog box in progress. "},
    {12050, "The dialog box should be retried. "},
    {12052, "The data being submitted to an SSL connection is being redirected to a non-SSL connection. "},
    {12053, "The request requires a CD-ROM to be inserted in the CD-ROM drive to locate the resource requested. "},
    {12054, "The requested resource requires Fortezza authentication. "},
    {12055, "The SSL certificate contains errors. "},
    {12056, "SSL certificate was revoked. "},
    {12057, "SSL certificate was revoked. "},
    {12110, "The requested operation cannot be made on the FTP session handle because an operation is already in progress. "},
    {12111, "The FTP operation was not completed because the session was aborted."},
    {12112, "Passive mode is not available on the server."},
    {12130, "An error was detected while parsing data returned from the Gopher server. "},
    {12131, "The request must be made for a file locator. "},
    {12132, "An error was detected while receiving data from the Gopher server. "},
    {12133, "The end of the data has been reached. "},
    {12134, "The supplied locator is not valid. "},
    {12135, "The type of the locator is not correct for this operation. "},
    {12136, "The requested operation can be made only against a Gopher+ server, or with a locator that specifies a Gopher+ operation. "},
    {12137, "The requested attribute could not be located. "},
    {12138, "The locator type is unknown. "},
    {12150, "The requested header could not be located. "},
    {12151, "The server did not return any headers. "},
    {12152, "The server response could not be parsed. "},
    {12153, "The supplied header is invalid. "},
    {12154, "The request made to HttpQueryInfo is invalid. "},
    {12155, "The header could not be added because it already exists. "},
    {12156, "The redirection failed because either the scheme changed (for example, HTTP to FTP) or all attempts made to redirect failed (default is five attempts). "},
    {12157, "The application experienced an internal error loading the SSL libraries. "},
    {12158, "The function was unable to cache the file. "},
    {12159, "The required protocol stack is not loaded and the application cannot start WinSock. "},
    {12160, "The HTTP request was not redirected. "},
    {12161, "The HTTP cookie requires confirmation. "},
    {12162, "The HTTP cookie was declined by the server. "},
    {12163, "The Internet connection has been lost. "},
    {12164, "The Web site or server indicated is unreachable. "},
    {12165, "The designated proxy server cannot be reached. "},
    {12166, "There was an error in the automatic proxy configuration script. "},
    {12167, "The automatic proxy configuration script could not be downloaded. The INTERNET_FLAG_MUST_CACHE_REQUEST flag was set. "},
    {12168, "The redirection requires user confirmation. "},
    {12169, "SSL certificate is invalid. "},
    {12170, "SSL certificate was revoked. "},
    {12171, "The function failed due to a security check. "},
    {12172, "Initialization of the WinINet API has not occurred. Indicates that a higher-level function, such as InternetOpen, has not been called yet. "},
    {12173, "Not currently implemented. "},
    {12174, "The MS-Logoff digest header has been returned from the Web site. This header specifically instructs the digest package to purge credentials for the associated realm. This error will only be returned if INTERNET_ERROR_MASK_LOGIN_FAILURE_DISPLAY_ENTITY_BODY flag has been set. "},
};

} // namespace

// Never fails: it returns the sentence of the row whose code matches exactly, and "" otherwise.
// CMVK_HTTPNet::GetErrorText forwards its error_ here, so a client that never set one (0) gets "".
// Trace: 12002 stops on its own row and returns "The request has timed out. "; 12035 stops on the
// 12036 row, whose code differs, so "" comes back.
std::string GetErrorText(std::uint32_t code)
{
    // end is both the search's upper bound and the sign that every row's code is below code;
    // 20000, for instance, passes 12174 and yields end.
    const auto* end = std::end(kErrorTexts);
    // The comparator takes the row first and the wanted number second, the order std::lower_bound
    // calls it in. The search yields the first row whose code is not below code, so for 0 that is
    // the row of 6.
    const auto* row = std::lower_bound(std::begin(kErrorTexts), end, code,
                                       [](const auto& entry, std::uint32_t wanted) { return entry.first < wanted; });
    // Both checks are needed: end means no row is that large, and a row with another code means
    // code fell into a gap. The conditional's type is const char*, which becomes the returned
    // std::string.
    return row != end && row->first == code ? row->second : "";
}

} // namespace lodgeview
