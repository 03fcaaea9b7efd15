// File: sysCommonU/Vector3.h
//
// The game's 3-vector and plane. Plain values; any thread. Lengths go
// through sqrtfSafe (SysMath.h), so a zero vector normalises to itself.
#pragma once

class Stream;

template <typename T>
struct Vector3 {
  Vector3() = default;
  Vector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

  Vector3 operator+(const Vector3& o) const { return Vector3(x + o.x, y + o.y, z + o.z); }
  Vector3 operator-(const Vector3& o) const { return Vector3(x - o.x, y - o.y, z - o.z); }
  Vector3 operator-() const { return Vector3(-x, -y, -z); }
  Vector3 operator*(T s) const { return Vector3(x * s, y * s, z * s); }
  Vector3 operator/(T s) const { return Vector3(x / s, y / s, z / s); }
  Vector3& operator+=(const Vector3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vector3& operator-=(const Vector3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vector3& operator*=(T s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }

  T dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
  T sqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 cross(const Vector3& o) const {
    return Vector3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
  }
  // The three values through the stream's float writer (Stream.cpp).
  void write(Stream& stream) const;

  T x, y, z;
};

using Vector3f = Vector3<float>;

template <>
void Vector3<float>::write(Stream& stream) const;

// |v| through sqrtfSafe.
float length(const Vector3f& v);
// Divides v by |v| when |v| > 0 and returns the length (0 leaves v as is).
float normalise(Vector3f& v);

// A plane: a point p lies on it when normal . p = d; normal . p - d is its
// signed distance.
struct Plane {
  Plane() : mNormal(0.0f, 1.0f, 0.0f), mOffset(0.0f) {}
  float calcDist(const Vector3f& p) const { return mNormal.dot(p) - mOffset; }
  // The stream form: the normal as three floats, then d (Stream.cpp).
  void write(Stream& stream) const;
  void read(Stream& stream);

  Vector3f mNormal;
  float mOffset;
};
