/*
 * Generates a P-256 key and a certificate signed with that same key, then writes both as PEM
 * files. The certificate is stored twice, under a fixed name and under one made from its subject's
 * hash, so that a client can find it by file or by folder. A failed `require` throws, and the
 * handles free what was made so far.
 */
#include "support/peers/certificate.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <filesystem>
#include <stdexcept>

#include "platform/c_handle.h"
#include "platform/uuid.h"
#include "utility/strings/string_utils.h"

namespace support {
namespace {

using platform::CHandle;

constexpr long kSecondsPerDay = 86400;

void require(bool succeeded) {
  if (!succeeded) throw std::runtime_error("cannot make a certificate");
}

// The order matters: the issuer is copied from the finished subject, and signing comes last
// because the signature covers the other fields.
CHandle<X509, &X509_free> selfSigned(EVP_PKEY* key, const std::string& names) {
  CHandle<X509, &X509_free> owner(X509_new());
  X509* certificate = owner.get();
  const std::string subject = platform::newUuid();
  const CHandle<X509_EXTENSION, &X509_EXTENSION_free> alternativeNames(
      X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, names.c_str()));
  require(certificate && alternativeNames);

  X509_set_version(certificate, X509_VERSION_3);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
  // Valid from 86400 seconds ago until 86400 seconds ahead, so a clock that is slightly off does
  // no harm.
  X509_gmtime_adj(X509_getm_notBefore(certificate), -kSecondsPerDay);
  X509_gmtime_adj(X509_getm_notAfter(certificate), kSecondsPerDay);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(subject.c_str()), -1, -1, 0);
  X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
  X509_set_pubkey(certificate, key);
  // The certificate gets a copy, so the handle still has to free the extension.
  X509_add_ext(certificate, alternativeNames.get(), -1);
  require(X509_sign(certificate, key, EVP_sha256()) > 0);
  return owner;
}

CHandle<BIO, &BIO_free> create(const std::string& path) {
  // With `e` the file is closed on exec, so programs started meanwhile do not inherit it.
  CHandle<BIO, &BIO_free> file(BIO_new_file(path.c_str(), "we"));
  require(file != nullptr);
  return file;
}

}  // namespace

Certificate::Certificate(const std::string& folder, const std::string& names)
    : file(folder + "/certificate.pem"), keyFile(folder + "/key.pem") {
  std::filesystem::create_directories(folder);
  const CHandle<EVP_PKEY, &EVP_PKEY_free> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  require(key != nullptr);
  const auto certificate = selfSigned(key.get(), names);
  // In a folder a certificate is looked for under this name.
  const std::string hashedName = StringUtils::StdStringFromStringWithFormat(
      "/%08lx.0", X509_subject_name_hash(certificate.get()));
  // A hash of 0x1a2b3c gives the name "/001a2b3c.0". Each file is closed, and thereby flushed, at
  // the end of the statement that writes it.
  for (const auto& path : {file, folder + hashedName}) {
    require(PEM_write_bio_X509(create(path).get(), certificate.get()));
  }
  // Without a cipher the key is stored unencrypted, so a server can load it with no passphrase.
  require(PEM_write_bio_PrivateKey(create(keyFile).get(), key.get(), nullptr, nullptr, 0, nullptr,
                                   nullptr));
}

}  // namespace support
