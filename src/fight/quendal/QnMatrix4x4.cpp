/*
 * Arithmetic, inversion and the building of 4 by 4 transforms. Element access by index goes
 * through Cell, which treats the sixteen named fields as one row-major block. The rotation
 * builders take a 3 by 3 QnMatrix and widen it with From3, and TRS multiplies the single
 * transforms together. Since vectors are rows, the left factor of a product acts first and
 * translation sits in the fourth row. Results are built in a separate matrix, so an operand may
 * also be the destination.
 */
#include "fight/quendal/QnMatrix4x4.h"

#include <stdexcept>

#include "fight/quendal/QnMatrix.h"

namespace Quendal {

namespace {
QnMatrix4x4 MakeIdentity() {
    // The off-diagonal cells are not written here, so the identity depends on FP's default
    // constructor giving zero.
    QnMatrix4x4 m;
    m.M11 = m.M22 = m.M33 = m.M44 = FP::One;
    return m;
}
// Depends on M11 to M44 being declared row by row with nothing between them: row 2, column 1 is
// offset 9, which is M32. Adding or reordering fields in the struct would break Get, Set and all
// that use them.
FP* Cell(QnMatrix4x4& m, int row, int column) {
    if (row < 0 || row > 3 || column < 0 || column > 3) throw std::out_of_range("QnMatrix4x4 index out of range");
    return &m.M11 + row * 4 + column;
}
}  // namespace

const QnMatrix4x4 QnMatrix4x4::Identity = MakeIdentity();

// The const_cast only lets Get share Cell with Set; the element is read and never written.
FP QnMatrix4x4::Get(int row, int column) const { return *Cell(const_cast<QnMatrix4x4&>(*this), row, column); }
void QnMatrix4x4::Set(int row, int column, FP value) { *Cell(*this, row, column) = value; }

QnMatrix4x4 operator-(const QnMatrix4x4& a, const QnMatrix4x4& b) { return QnMatrix4x4::Add(a, b * FP(-1.0f)); }

bool operator==(const QnMatrix4x4& a, const QnMatrix4x4& b) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            if (a.Get(i, j) != b.Get(i, j)) return false;
    return true;
}

QnMatrix4x4 QnMatrix4x4::Multiply(const QnMatrix4x4& a, const QnMatrix4x4& b) {
    QnMatrix4x4 r;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            FP sum = FP::Zero;
            // Row i of a against column j of b. With row vectors this makes v * (a * b) equal to
            // (v * a) * b, so swapping the operands changes the order of the transforms.
            for (int k = 0; k < 4; k++) sum = sum + a.Get(i, k) * b.Get(k, j);
            r.Set(i, j, sum);
        }
    }
    return r;
}

QnMatrix4x4 QnMatrix4x4::Multiply(const QnMatrix4x4& a, FP s) {
    QnMatrix4x4 r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) r.Set(i, j, a.Get(i, j) * s);
    return r;
}

QnMatrix4x4 QnMatrix4x4::Add(const QnMatrix4x4& a, const QnMatrix4x4& b) {
    QnMatrix4x4 r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) r.Set(i, j, a.Get(i, j) + b.Get(i, j));
    return r;
}

namespace {
// Cofactors for the determinant and the inverse.
void Cofactors(const QnMatrix4x4& m, FP c[16]) {
    // Fills c with the cofactors already transposed, so c times 1 / determinant is the inverse in
    // row-major order. The cofactors of m's first row are therefore at c[0], c[4], c[8] and c[12],
    // not at c[0] to c[3].
    FP a[16];
    for (int i = 0; i < 16; i++) a[i] = m.Get(i / 4, i % 4);
    c[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    c[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    c[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    c[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    c[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    c[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    c[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    c[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    c[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    c[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    c[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    c[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    c[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    c[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    c[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    c[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
}
}  // namespace

FP QnMatrix4x4::Determinant() const {
    FP c[16];
    Cofactors(*this, c);
    // Expansion along the first row; the indices step by four because c is transposed.
    return M11 * c[0] + M12 * c[4] + M13 * c[8] + M14 * c[12];
}

// The determinant must not be zero. For Scale(2, 4, 5) c[0] is 4 * 5 * 1 = 20 and the determinant
// is 40, so M11 of the result is 20 / 40 = 0.5.
QnMatrix4x4 QnMatrix4x4::Inverse(const QnMatrix4x4& m) {
    FP c[16];
    Cofactors(m, c);
    // Worked out from the cofactors at hand; calling Determinant would compute all sixteen again.
    FP det = m.M11 * c[0] + m.M12 * c[4] + m.M13 * c[8] + m.M14 * c[12];
    FP inv = FP::One / det;
    QnMatrix4x4 r;
    for (int i = 0; i < 16; i++) r.Set(i / 4, i % 4, c[i] * inv);
    return r;
}

QnMatrix4x4 QnMatrix4x4::Transpose(const QnMatrix4x4& m) {
    QnMatrix4x4 r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) r.Set(j, i, m.Get(i, j));
    return r;
}

namespace {
QnMatrix4x4 From3(const QnMatrix& m) {
    // Starting from the identity keeps the fourth row and column at (0, 0, 0, 1), so the result
    // adds no translation.
    QnMatrix4x4 r = QnMatrix4x4::Identity;
    r.M11 = m.M11; r.M12 = m.M12; r.M13 = m.M13;
    r.M21 = m.M21; r.M22 = m.M22; r.M23 = m.M23;
    r.M31 = m.M31; r.M32 = m.M32; r.M33 = m.M33;
    return r;
}
}  // namespace

QnMatrix4x4 QnMatrix4x4::CreateRotationX(FP radians) { return From3(QnMatrix::CreateRotationX(radians)); }
QnMatrix4x4 QnMatrix4x4::CreateRotationY(FP radians) { return From3(QnMatrix::CreateRotationY(radians)); }
QnMatrix4x4 QnMatrix4x4::CreateRotationZ(FP radians) { return From3(QnMatrix::CreateRotationZ(radians)); }
QnMatrix4x4 QnMatrix4x4::AngleAxis(FP angle, const QnVector& axis) { return From3(QnMatrix::AngleAxis(angle, axis)); }
QnMatrix4x4 QnMatrix4x4::Rotate(const QnQuaternion& q) { return From3(QnMatrix::CreateFromQuaternion(q)); }

QnMatrix4x4 QnMatrix4x4::Translate(const QnVector& t) {
    QnMatrix4x4 r = Identity;
    r.M41 = t.x;
    r.M42 = t.y;
    r.M43 = t.z;
    return r;
}

QnMatrix4x4 QnMatrix4x4::Scale(const QnVector& s) {
    QnMatrix4x4 r = Identity;
    r.M11 = s.x;
    r.M22 = s.y;
    r.M33 = s.z;
    return r;
}

QnMatrix4x4 QnMatrix4x4::TRS(const QnVector& translation, const QnQuaternion& rotation, const QnVector& scale) {
    // Read left to right as the order of application. With scale 2, no rotation and translation
    // (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0) and then (7, 0, 0); translating first would
    // give 12.
    return Scale(scale) * Rotate(rotation) * Translate(translation);
}

QnVector QnMatrix4x4::TransformPoint(const QnVector& p, const QnMatrix4x4& m) {
    // A fourth component of one makes the translation row count. The resulting w is dropped
    // without a divide, so m should have (0, 0, 0, 1) as its fourth column.
    QnVector4 r = QnVector4::Transform(QnVector4(p.x, p.y, p.z, FP::One), m);
    return {r.x, r.y, r.z};
}

}  // namespace Quendal
