// SPDX-License-Identifier: GPL-3.0-or-later
// The kernels' one source. Each instruction set's file includes it inside an anonymous namespace,
// after defining `Floats` (a GCC/Clang vector of kWidth floats) and `kSetName`, so that every
// function here keeps the code generation it was compiled with; `kTable` at the end lists them.
// It uses nothing from a shared inline header.

constexpr int kWidth = (int) (sizeof (Floats) / sizeof (float));

// Squares and products are summed in float over short runs only, then carried in double: a
// float filter's squares in runs of kFloatRun frames, plain products in runs of kProductRun samples.
constexpr int kFloatRun = 64, kProductRun = 256;
static_assert (kFloatRun % kWidth == 0 && Kernels::kLanes % kWidth == 0);

// Half a vector, for filter groups whose channels fill no more than half of it.
typedef float HalfFloats __attribute__ ((vector_size (sizeof (Floats) / 2)));

template <typename Vector>
constexpr int kWidthOf = (int) (sizeof (Vector) / sizeof (float));

template <typename Vector = Floats>
inline Vector load (const float* p)
{
    Vector v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

template <typename Vector>
inline void store (float* p, Vector v)
{
    __builtin_memcpy (p, &v, sizeof v);
}

inline Floats maxOf (Floats a, Floats b)
{
    return a > b ? a : b;
}

typedef int Ints __attribute__ ((vector_size (sizeof (Floats))));

inline Floats magnitude (Floats v)
{
    return (Floats) ((Ints) v & 0x7fffffff);
}

/** The largest lane, folded in halves. */
template <int Width, typename Vector = Floats>
struct Largest;

template <typename Vector>
struct Largest<4, Vector>
{
    static float of (Vector v)
    {
        v = maxOf (v, __builtin_shufflevector (v, v, 2, 3, 0, 1));
        return maxOf (v, __builtin_shufflevector (v, v, 1, 0, 3, 2))[0];
    }
};

template <typename Vector>
struct Largest<8, Vector>
{
    static float of (Vector v)
    {
        v = maxOf (v, __builtin_shufflevector (v, v, 4, 5, 6, 7, 0, 1, 2, 3));
        v = maxOf (v, __builtin_shufflevector (v, v, 2, 3, 0, 1, 6, 7, 4, 5));
        return maxOf (v, __builtin_shufflevector (v, v, 1, 0, 3, 2, 5, 4, 7, 6))[0];
    }
};

inline float largest (Floats v)
{
    return Largest<kWidth>::of (v);
}

inline float magnitude (float x)
{
    return x < 0.0f ? -x : x;
}

inline float maxOf (float a, float b)
{
    return a > b ? a : b;
}

/** A square block of samples, a vector per channel, turned into a vector per frame. */
template <int Width, typename Vector = Floats>
struct Transpose;

template <typename Vector>
struct Transpose<4, Vector>
{
    static void apply (Vector* m)
    {
        Vector t0, t1, t2, t3;
        t0 = __builtin_shufflevector (m[0], m[1], 0, 4, 1, 5);
        t1 = __builtin_shufflevector (m[0], m[1], 2, 6, 3, 7);
        t2 = __builtin_shufflevector (m[2], m[3], 0, 4, 1, 5);
        t3 = __builtin_shufflevector (m[2], m[3], 2, 6, 3, 7);
        m[0] = __builtin_shufflevector (t0, t2, 0, 1, 4, 5);
        m[1] = __builtin_shufflevector (t0, t2, 2, 3, 6, 7);
        m[2] = __builtin_shufflevector (t1, t3, 0, 1, 4, 5);
        m[3] = __builtin_shufflevector (t1, t3, 2, 3, 6, 7);
    }
};

template <typename Vector>
struct Transpose<8, Vector>
{
    static void apply (Vector* m)
    {
        Vector t[8], u[8];
        for (int i = 0; i < 8; i += 2)
        {
            t[i] = __builtin_shufflevector (m[i], m[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
            t[i + 1] = __builtin_shufflevector (m[i], m[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
        }
        for (int i = 0; i < 8; i += 4)
        {
            u[i] = __builtin_shufflevector (t[i], t[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            u[i + 1] = __builtin_shufflevector (t[i], t[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
            u[i + 2] = __builtin_shufflevector (t[i + 1], t[i + 3], 0, 1, 8, 9, 4, 5, 12, 13);
            u[i + 3] = __builtin_shufflevector (t[i + 1], t[i + 3], 2, 3, 10, 11, 6, 7, 14, 15);
        }
        for (int i = 0; i < 4; ++i)
        {
            m[i] = __builtin_shufflevector (u[i], u[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
            m[i + 4] = __builtin_shufflevector (u[i], u[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
        }
    }
};

/** A vector of `Real` as wide, in lanes, as the vector of floats `Vector`. */
template <typename Vector, typename Real>
struct LanesOf
{
    using Type = Vector;
};

typedef double Doubles __attribute__ ((vector_size (2 * sizeof (Floats))));
typedef double HalfDoubles __attribute__ ((vector_size (sizeof (Floats))));

template <>
struct LanesOf<Floats, double>
{
    using Type = Doubles;
};

template <>
struct LanesOf<HalfFloats, double>
{
    using Type = HalfDoubles;
};

/** The shelf and the high-pass of one vector of channels in direct form I. The shelf runs in
    float. The high-pass's numerator, 1, -2, 1, is taken as a difference of differences, each of
    which float rounds to a fraction of itself (the sum y - 2 y1 + y2 would round to a fraction of
    y, as large as all of the numerator's output for a low tone at a high rate). Its recursion
    (see Kernels::Coefficients), and the sums of its squares until they are carried in double,
    run in `Real`: double where the poles crowd 1 most, float below. */
template <typename Vector, typename Real>
struct Filter
{
    using Poles = typename LanesOf<Vector, Real>::Type;
    using Wide = typename LanesOf<Vector, double>::Type;

    Vector x1, x2, y1, y2;
    Poles z1, z2, d1, run;
    Wide sum;

    void restore (const Kernels::GroupState& state, int lane)
    {
        Vector* parts[] = { &x1, &x2, &y1, &y2 };
        for (int i = 0; i < 4; ++i)
            *parts[i] = load<Vector> (state.inputs + i * Kernels::kLanes + lane);
        Wide outputs[2];
        for (int i = 0; i < 2; ++i)
            __builtin_memcpy (&outputs[i], state.outputs + i * Kernels::kLanes + lane, sizeof (Wide));
        z1 = __builtin_convertvector(outputs[0], Poles);
        d1 = __builtin_convertvector(outputs[1], Poles);
        z2 = z1 - d1;
        run = Poles {};
        sum = Wide {};
    }

    void save (Kernels::GroupState& state, int lane) const
    {
        const Vector parts[] = { x1, x2, y1, y2 };
        for (int i = 0; i < 4; ++i)
            store (state.inputs + i * Kernels::kLanes + lane, parts[i]);
        const Wide outputs[] = { __builtin_convertvector(z1, Wide), __builtin_convertvector(d1, Wide) };
        for (int i = 0; i < 2; ++i)
            __builtin_memcpy (state.outputs + i * Kernels::kLanes + lane, &outputs[i], sizeof (Wide));
    }

    void step (Vector x, const Kernels::Coefficients& c)
    {
        const Vector y = c.shelfB0 * x + c.shelfB1 * x1 + c.shelfB2 * x2 - c.shelfA2 * y2 - c.shelfA1 * y1;
        const Poles v = __builtin_convertvector((y - y1) - (y1 - y2), Poles);
        // The output two frames back enters before the last difference, which alone waits on
        // the one before it.
        const Poles d = v - (Real) c.highPassS * z2 + (Real) c.highPassP * d1;
        const Poles z = z1 + d;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        z2 = z1;
        z1 = z;
        d1 = d;
        run += z * z;
    }

    void carry()
    {
        sum += __builtin_convertvector(run, Wide);
        run = Poles {};
    }
};

/** K-weights one vector of channels, transposing a square of frames at a time into vectors across them. */
template <typename Vector, typename Real>
void kWeightUnit (const float* const* channels, int frames, const Kernels::Coefficients& c, Kernels::GroupState& state,
                  int lane, double* energy)
{
    constexpr int width = kWidthOf<Vector>;
    Filter<Vector, Real> filter;
    filter.restore (state, lane);

    int i = 0;
    for (int run = 0; i + width <= frames; i += width)
    {
        Vector frame[width];
        for (int l = 0; l < width; ++l)
            frame[l] = load<Vector> (channels[l] + i);
        Transpose<width, Vector>::apply (frame);
        for (int f = 0; f < width; ++f)
            filter.step (frame[f], c);
        if ((run += width) >= kFloatRun)
        {
            filter.carry();
            run = 0;
        }
    }
    for (; i < frames; ++i)
    {
        Vector x;
        for (int l = 0; l < width; ++l)
            x[l] = channels[l][i];
        filter.step (x, c);
    }
    filter.carry();
    for (int l = 0; l < width; ++l)
        energy[l] += filter.sum[l];

    filter.save (state, lane);
}

// One vector of channels at a time: each filter's own recursion keeps the pipeline busy enough,
// and two at once run out of registers. A last vector no more than half used runs at half width,
// where the instruction set has a half that transposes.
template <typename Real>
void kWeight (const float* const* channels, int numChannels, int frames, const Kernels::Coefficients& c,
              Kernels::GroupState* states, double* energy)
{
    for (int first = 0; first < numChannels; first += kWidth)
    {
        auto& state = states[first / Kernels::kLanes];
        const int lane = first % Kernels::kLanes;
        if constexpr (kWidth == 8)
        {
            if (numChannels - first <= kWidth / 2)
            {
                kWeightUnit<HalfFloats, Real> (channels + first, frames, c, state, lane, energy + first);
                continue;
            }
        }
        kWeightUnit<Floats, Real> (channels + first, frames, c, state, lane, energy + first);
    }
}

double mix (float* target, const float* const* sources, const float* gains, int count, int n, const float* with)
{
    double products = 0.0;
    int i = 0;
    while (i + kWidth <= n)
    {
        Floats run = {};
        for (const int end = n - i < kProductRun ? n : i + kProductRun; i + kWidth <= end; i += kWidth)
        {
            Floats sum = {};
            for (int k = 0; k < count; ++k)
                sum += gains[k] * load (sources[k] + i);
            store (target + i, sum);
            run += sum * load (with + i);
        }
        for (int lane = 0; lane < kWidth; ++lane)
            products += (double) run[lane];
    }
    for (; i < n; ++i)
    {
        float sum = 0.0f;
        for (int k = 0; k < count; ++k)
            sum += gains[k] * sources[k][i];
        target[i] = sum;
        products += (double) sum * (double) with[i];
    }
    return products;
}

bool allWithin (const float* x, int n, float limit)
{
    // As integers, magnitudes order as the floats do, with infinity and NaN above every finite
    // value; only whether any lies beyond the bound is kept, in an or that waits on nothing else.
    int bound;
    __builtin_memcpy (&bound, &limit, sizeof bound);
    // Four vectors a round, so that the loop's own count and branch weigh little.
    const auto beyondIn = [bound] (const float* p)
    {
        return ((Ints) load (p) & 0x7fffffff) > bound;
    };
    Ints beyond = {};
    int i = 0;
    for (; i + 4 * kWidth <= n; i += 4 * kWidth)
        beyond |= (beyondIn (x + i) | beyondIn (x + i + kWidth)) |
                  (beyondIn (x + i + 2 * kWidth) | beyondIn (x + i + 3 * kWidth));
    for (; i + kWidth <= n; i += kWidth)
        beyond |= beyondIn (x + i);
    int any = 0;
    for (int lane = 0; lane < kWidth; ++lane)
        any |= beyond[lane];
    for (; i < n; ++i)
    {
        int bits;
        __builtin_memcpy (&bits, x + i, sizeof bits);
        any |= (bits & 0x7fffffff) > bound;
    }
    return any == 0;
}

void chunkPeaks (const float* x, int n, int chunk, float* peaks, double* squares)
{
    // Two of each, so that no chain of maxima or adds waits on itself.
    Floats even = {}, odd = {};
    for (int start = 0; start < n; start += chunk)
    {
        const int end = n - start < chunk ? n : start + chunk;
        Floats peakEven = {}, peakOdd = {};
        int i = start;
        for (; i + 2 * kWidth <= end; i += 2 * kWidth)
        {
            const Floats a = load (x + i), b = load (x + i + kWidth);
            peakEven = maxOf (peakEven, magnitude (a));
            peakOdd = maxOf (peakOdd, magnitude (b));
            even += a * a;
            odd += b * b;
        }
        for (; i + kWidth <= end; i += kWidth)
        {
            const Floats a = load (x + i);
            peakEven = maxOf (peakEven, magnitude (a));
            even += a * a;
        }
        float result = largest (maxOf (peakEven, peakOdd));
        for (; i < end; ++i)
        {
            result = maxOf (result, magnitude (x[i]));
            squares[0] += (double) x[i] * (double) x[i];
        }
        *peaks++ = result;
    }
    for (int lane = 0; lane < kWidth; ++lane)
        squares[lane] += (double) (even[lane] + odd[lane]);
}

/** The largest magnitude of `Outputs` vectors of interpolated values from x + k, every phase. */
template <int Phases, int Taps, int Outputs>
Floats interpolatedVectors (const float* x, int k, const float* coefficients)
{
    Floats sums[Phases][Outputs] = {};
    for (int t = 0; t < Taps; ++t)
    {
        Floats samples[Outputs];
        for (int o = 0; o < Outputs; ++o)
            samples[o] = load (x + k + o * kWidth - t);
        for (int p = 0; p < Phases; ++p)
            for (int o = 0; o < Outputs; ++o)
                sums[p][o] += coefficients[p * Taps + t] * samples[o];
    }
    Floats peak = {};
    for (int p = 0; p < Phases; ++p)
        for (int o = 0; o < Outputs; ++o)
            peak = maxOf (peak, magnitude (sums[p][o]));
    return peak;
}

// Enough vectors at once that the multiply-adds of each sum, one after another, keep the pipeline full.
template <int Phases, int Taps>
float interpolatedPeak (const float* x, int n, const float* coefficients)
{
    constexpr int kOutputs = Phases == 1 ? 4 : 3;
    Floats peak = {};
    int k = 0;
    for (; k + kOutputs * kWidth <= n; k += kOutputs * kWidth)
        peak = maxOf (peak, interpolatedVectors<Phases, Taps, kOutputs> (x, k, coefficients));
    for (; k + kWidth <= n; k += kWidth)
        peak = maxOf (peak, interpolatedVectors<Phases, Taps, 1> (x, k, coefficients));

    float result = largest (peak);
    for (; k < n; ++k)
        for (int p = 0; p < Phases; ++p)
        {
            float sum = 0.0f;
            for (int t = 0; t < Taps; ++t)
                sum += coefficients[p * Taps + t] * x[k - t];
            result = maxOf (result, magnitude (sum));
        }
    return result;
}

float interpolatedPeak4x (const float* x, int n, const float* coefficients)
{
    return interpolatedPeak<Kernels::k4xPhases, Kernels::k4xTaps> (x, n, coefficients);
}

float interpolatedPeak2x (const float* x, int n, const float* coefficients)
{
    return interpolatedPeak<Kernels::k2xPhases, Kernels::k2xTaps> (x, n, coefficients);
}

constexpr Kernels kTable { kWeight<float>,     kWeight<double>,    mix,     allWithin, chunkPeaks,
                           interpolatedPeak4x, interpolatedPeak2x, kSetName };
