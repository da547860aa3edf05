// The graph control over Qt Charts: plots of (x, y) points, as sticks (a
// vertical line from 0 to each point, the way a mass spectrum is drawn) or
// as lines, over two value axes.
#pragma once

#include "ui/toolkit/toolkit.h"

#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace toolkit {

class GraphView : public QChartView {
  public:
    // The chart is given to the view from the start: a chart set later
    // would leave the view's first one without an owner.
    explicit GraphView(QWidget* parent) : QChartView(new QChart(), parent), chart_(chart()) {
        chart_->setBackgroundRoundness(0);
        chart_->setMargins(QMargins(4, 4, 4, 4));
        chart_->legend()->setAlignment(Qt::AlignTop);
        xAxis_ = new QValueAxis(chart_);
        yAxis_ = new QValueAxis(chart_);
        chart_->addAxis(xAxis_, Qt::AlignBottom);
        chart_->addAxis(yAxis_, Qt::AlignLeft);
        setRenderHint(QPainter::Antialiasing);
    }

    struct Plot {
        int handle = 0;
        QLineSeries* series = nullptr;
        std::vector<double> x, y;
    };

    int add(const double* x, const double* y, std::size_t count, int style, int colour,
            const QString& legend) {
        Plot plot;
        plot.handle = nextHandle_++;
        plot.x.assign(x, x + count);
        plot.y.assign(y, y + count);
        plot.series = new QLineSeries(chart_);
        QList<QPointF> points;
        if (style == VAL_STICKS) {
            // Sticks in ascending x, joined along the base line.
            std::vector<std::size_t> order(count);
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
            for (std::size_t i : order)
                points << QPointF(x[i], 0.0) << QPointF(x[i], y[i]) << QPointF(x[i], 0.0);
        } else {
            for (std::size_t i = 0; i < count; ++i)
                points << QPointF(x[i], y[i]);
        }
        plot.series->replace(points);
        QPen pen(QColor::fromRgb(static_cast<QRgb>(colour) | 0xFF000000u));
        pen.setWidthF(style == VAL_STICKS ? 2.0 : 1.0);
        plot.series->setPen(pen);
        plot.series->setName(legend);
        chart_->addSeries(plot.series);
        plot.series->attachAxis(xAxis_);
        plot.series->attachAxis(yAxis_);
        for (QLegendMarker* marker : chart_->legend()->markers(plot.series))
            marker->setVisible(!legend.isEmpty());
        plots_.push_back(std::move(plot));
        return plots_.back().handle;
    }

    int remove(int handle) {
        bool found = false;
        for (auto it = plots_.begin(); it != plots_.end();) {
            if (handle == -1 || it->handle == handle) {
                chart_->removeSeries(it->series);
                delete it->series;
                it = plots_.erase(it);
                found = true;
            } else {
                ++it;
            }
        }
        return found || handle == -1 ? 0 : UIE_BAD_ATTRIBUTE_VALUE;
    }

    void setAxes(const QString& xTitle, double xMin, double xMax, const QString& yTitle,
                 double yMin, double yMax) {
        setAxis(xAxis_, xTitle, xMin, xMax);
        setAxis(yAxis_, yTitle, yMin, yMax);
    }

    const std::vector<Plot>& plots() const { return plots_; }

  private:
    // Ticks at round steps (1, 2 or 5 times a power of ten), about six of
    // them over the range, from 0 outwards; labels with the step's decimals.
    static void setAxis(QValueAxis* axis, const QString& title, double low, double high) {
        axis->setTitleText(title);
        axis->setRange(low, high);
        const double rough = (high - low) / 6.0;
        const double power = std::pow(10.0, std::floor(std::log10(rough)));
        double step = power;
        for (double factor : {2.0, 5.0, 10.0})
            if (step < rough * 0.7)
                step = power * factor;
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0.0);
        axis->setTickInterval(step);
        const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
        axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
    }

    QChart* chart_;
    QValueAxis* xAxis_;
    QValueAxis* yAxis_;
    std::vector<Plot> plots_;
    int nextHandle_ = 1;
};

} // namespace toolkit
