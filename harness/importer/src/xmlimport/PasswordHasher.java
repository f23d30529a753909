package xmlimport;

import java.security.GeneralSecurityException;
import java.security.MessageDigest;
import java.security.SecureRandom;
import java.util.Arrays;
import javax.crypto.SecretKeyFactory;
import javax.crypto.spec.PBEKeySpec;

/** Salted PBKDF2 (HMAC-SHA256) password hashes; the users table holds nothing else. */
final class PasswordHasher {
  static final int ITERATIONS = 600_000;
  private static final int SALT_BYTES = 16;
  private static final int KEY_BITS = 256;
  private static final SecureRandom RANDOM = new SecureRandom();

  private PasswordHasher() {}

  /** A fresh random salt. */
  static byte[] newSalt() {
    byte[] salt = new byte[SALT_BYTES];
    RANDOM.nextBytes(salt);
    return salt;
  }

  /** The hash of {@code password} with {@code salt} and {@code iterations}. */
  static byte[] hash(char[] password, byte[] salt, int iterations) {
    PBEKeySpec keySpec = new PBEKeySpec(password, salt, iterations, KEY_BITS);
    try {
      return SecretKeyFactory.getInstance("PBKDF2WithHmacSHA256").generateSecret(keySpec).getEncoded();
    } catch (GeneralSecurityException e) {
      throw new IllegalStateException("PBKDF2WithHmacSHA256 is not available", e);
    } finally {
      keySpec.clearPassword();
    }
  }

  /** Whether {@code password} gives {@code expected}; compared in constant time. */
  static boolean matches(char[] password, byte[] salt, int iterations, byte[] expected) {
    byte[] actual = hash(password, salt, iterations);
    boolean equal = MessageDigest.isEqual(actual, expected);
    Arrays.fill(actual, (byte) 0);
    return equal;
  }
}
