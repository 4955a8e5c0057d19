/*
 * Encrypts and decrypts session tokens with OpenSSL and provides the key for it. load() comes
 * first: it takes the key from the credential store, or draws one on a pool thread and writes it
 * there, and returns a sealer holding it. seal() and open() then run the same cipher steps in
 * mirror order, each call with its own context and without changing the sealer. The session id
 * goes in as authenticated data that is not part of the sealed text, so the caller must supply the
 * same id again. seal() throws on failure, while open() returns nullopt.
 */
#include "warden/account/token_sealer.hpp"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QThreadPool>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace warden {

namespace {

// Both sizes are part of the stored layout, and open() cuts the data by them. A token of 40 bytes
// becomes 12 + 40 + 16 = 68 bytes, which is 92 characters of base64 and 95 with the prefix.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
constexpr std::string_view kPrefix = "v1.";

// Frees the context on every return and throw. The pointer may be null, so users test it before
// the first call. Do not copy it: both copies would free the same context.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

QByteArray randomBytes(int count) {
    QByteArray bytes(count, '\0');
    // Any result but 1 leaves the buffer unfit for use, so it must not be passed on as a key or
    // nonce.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw std::runtime_error("No random bytes available");
    return bytes;
}

// A new key, empty when none could be drawn. The first draw of the process
// sets OpenSSL's generator up, which takes milliseconds: a pool thread does
// it, so the UI thread goes on (the window's first paint does not wait).
QFuture<QByteArray> drawKey() {
    // QPromise can only be moved; the shared pointer keeps the task below copyable and the promise
    // alive until the pool thread is done with it.
    auto promise = std::make_shared<QPromise<QByteArray>>();
    QFuture<QByteArray> drawn = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise] {
        QByteArray key;
        try {
            key = randomBytes(TokenSealer::kKeyBytes);
        } catch (const std::exception&) {
            // An exception must not leave a pool task, so a failed draw travels as an empty key,
            // which load() recognises by its size.
            key.clear();
        }
        // The pool's thread outlives the draw: its generator goes now, not
        // after OpenSSL has been torn down at exit.
        OPENSSL_thread_stop();
        // The result has to be in place before finish(), since finishing is what resumes the
        // waiting coroutine.
        promise->addResult(key);
        promise->finish();
    });
    return drawn;
}

const unsigned char* bytes(const QByteArray& a) { return reinterpret_cast<const unsigned char*>(a.constData()); }
const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

TokenSealer::TokenSealer(QByteArray key) : key_(std::move(key)) {
    // OpenSSL gets only a pointer to the key and reads 32 bytes from it, so a shorter key would be
    // read past its end. The member is tested because the parameter has been moved from.
    if (key_.size() != kKeyBytes) throw std::invalid_argument("A sealing key has 32 bytes");
}

QCoro::Task<sprig::Result<TokenSealer>> TokenSealer::load(std::shared_ptr<platform::CredentialStore> credentials) {
    auto readTask = credentials->read(kKeyName);
    const std::optional<QString> stored = co_await readTask;
    if (stored) {
        // This decoding skips invalid characters instead of failing, so the length is the only
        // test of a stored key: 32 bytes, normally 44 characters of base64.
        const QByteArray key = QByteArray::fromBase64(stored->toLatin1());
        if (key.size() == kKeyBytes) co_return TokenSealer(key);
        // Tokens sealed under the former key will not open with the new one, and their sessions
        // then count as absent.
        qWarning("warden: the stored sealing key is unusable; making a new one");
    }
    auto drawing = drawKey();
    const QByteArray key = co_await drawing;
    if (key.size() != kKeyBytes) co_return sprig::fail("No random bytes available");
    auto writeTask = credentials->write(kKeyName, QString::fromLatin1(key.toBase64()));
    co_await writeTask;
    co_return TokenSealer(key);
}

std::string TokenSealer::seal(std::string_view token, std::string_view sessionId) const {
    // GCM must never see the same nonce twice under one key, so each call draws a new one. Sealing
    // the same token twice therefore gives different texts.
    const QByteArray nonce = randomBytes(kNonceBytes);
    QByteArray out = nonce;
    out.resize(kNonceBytes + static_cast<int>(token.size()) + kTagBytes);
    // Taken after the resize, which may move the buffer.
    auto* cipher = reinterpret_cast<unsigned char*>(out.data()) + kNonceBytes;
    CipherContext c;
    int len = 0;
    int total = 0;
    // The order is fixed: the cipher, the nonce length, then key and nonce. The session id goes in
    // before the token, with a null output because it is only authenticated.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(key_), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(c.ctx, nullptr, &len, bytes(sessionId), static_cast<int>(sessionId.size())) != 1 ||
        EVP_EncryptUpdate(c.ctx, cipher, &len, bytes(token), static_cast<int>(token.size())) != 1)
        throw std::runtime_error("Cannot seal the session token");
    total = len;
    // The tag exists only after the final step. GCM adds no bytes there, so for a 40-byte token it
    // lands at offset 12 + 40 = 52.
    if (EVP_EncryptFinal_ex(c.ctx, cipher + total, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, cipher + total + len) != 1)
        throw std::runtime_error("Cannot seal the session token");
    return std::string(kPrefix) + out.toBase64().toStdString();
}

std::optional<std::string> TokenSealer::open(std::string_view sealed, std::string_view sessionId) const {
    if (!sealed.starts_with(kPrefix)) return std::nullopt;
    sealed.remove_prefix(kPrefix.size());
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray(sealed.data(), static_cast<qsizetype>(sealed.size())),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // At least 28 bytes are needed, so the length below cannot be negative; exactly 28 means an
    // empty token.
    if (!decoded || decoded.decoded.size() < kNonceBytes + kTagBytes) return std::nullopt;
    const QByteArray& data = decoded.decoded;
    const int cipherLength = static_cast<int>(data.size()) - kNonceBytes - kTagBytes;
    const auto* nonce = bytes(data);
    const auto* cipher = nonce + kNonceBytes;
    // A copy, because the control call takes a pointer to non-const data.
    QByteArray tag = data.right(kTagBytes);
    std::string plain(static_cast<std::size_t>(cipherLength), '\0');
    CipherContext c;
    int len = 0;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes(key_), nonce) != 1 ||
        EVP_DecryptUpdate(c.ctx, nullptr, &len, bytes(sessionId), static_cast<int>(sessionId.size())) != 1 ||
        EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, cipher, cipherLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1)
        return std::nullopt;
    int last = 0;
    // The tag is checked only here. Until this succeeds, the text in plain is unverified and must
    // not be used.
    if (EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &last) != 1)
        return std::nullopt;
    return plain;
}

}  // namespace warden
