/*
 * Runs one download to its end in the calling thread and returns either the whole body or an error
 * text. fetch() checks the scheme, sets up a curl handle and passes the callbacks a Transfer that
 * lives on its own stack. writeBody() collects the body up to the cap while progress() polls the
 * cancel flag; either can stop the transfer, and fetch() then tells the cases apart by tooLarge
 * and the curl code.
 */
#include "app/shell/RQURLFetch.h"

#include <curl/curl.h>

#include <mutex>

namespace {

struct Transfer {
    QByteArray data;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    const std::atomic<bool>* cancelled = nullptr;
};

size_t writeBody(char* bytes, size_t size, size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    const qint64 length = qint64(size * count);
    // Tested before appending, so the data never grows past the cap: with 65000 of 65536 bytes
    // held, a chunk of 1000 is refused whole. This also covers servers that announce no size in
    // advance.
    if (transfer->data.size() + length > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0; // aborts the transfer
    }
    transfer->data.append(bytes, length);
    return size_t(length);
}

int progress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* transfer = static_cast<const Transfer*>(userData);
    // A non-zero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, which fetch() reports as
    // cancelled.
    return transfer->cancelled && transfer->cancelled->load() ? 1 : 0;
}

void initializeCurlOnce()
{
    static std::once_flag once;
    // Several workers may fetch at once; call_once makes the later ones wait until the global
    // set-up is done.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

RQURLFetch::Result RQURLFetch::fetch(const QUrl& url, const Options& options)
{
    Result result;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        result.error = QStringLiteral("unsupported address: %1").arg(url.toString());
        return result;
    }
    initializeCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("cannot start a transfer");
        return result;
    }

    Transfer transfer;
    transfer.maxBytes = options.maxBytes;
    transfer.cancelled = options.cancelled;
    const QByteArray address = url.toEncoded();
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Keeps curl from using signals for its time-outs, which does not work well with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMsecs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(options.totalTimeoutMsecs));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Curl calls the progress function only when this is 0; without it the cancel flag would go
    // unread.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(curl);
    curl_off_t connectTime = 0;
    // Has to be read before the cleanup frees the handle.
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
    curl_easy_cleanup(curl);

    // The connect time stays 0 when no connection was made, so an HTTP error still counts as
    // reachable.
    result.reachable = connectTime > 0 || code == CURLE_OK;
    result.cancelled = code == CURLE_ABORTED_BY_CALLBACK;
    if (code == CURLE_OK) {
        result.ok = true;
        result.data = std::move(transfer.data);
    } else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.error = QStringLiteral("the file is larger than %1 bytes").arg(options.maxBytes);
    } else {
        result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    }
    return result;
}
