import { auditYearChoices } from './audit-years';
import { ProductMark, Wordmark } from './brand-artwork';
import type { EffectiveTheme } from './theme';
import { ThemeToggle } from './theme-toggle';

export interface ShellHeaderProps {
  currentYear: number;
  auditYear: number;
  onAuditYearChange: (year: number) => void;
  theme: EffectiveTheme;
  onToggleTheme: () => void;
}

export function ShellHeader({ currentYear, auditYear, onAuditYearChange, theme, onToggleTheme }: ShellHeaderProps) {
  return (
    <header className="orv-header">
      <div className="orv-brand">
        <ProductMark />
        <div className="orv-brand-text">
          <div className="orv-brand-line">
            <Wordmark />
            <span className="orv-product-line">Tessary</span>
          </div>
          <div className="orv-tagline">built by auditors for auditors</div>
        </div>
      </div>
      <div className="orv-header-tools">
        <ThemeToggle theme={theme} onToggle={onToggleTheme} />
        <label className="orv-year-caption" htmlFor="orv-audit-year">
          Audit year
        </label>
        <select
          id="orv-audit-year"
          className="orv-year-select"
          value={auditYear}
          onChange={(event) => onAuditYearChange(Number(event.target.value))}
        >
          {auditYearChoices(currentYear).map((year) => (
            <option key={year} value={year}>
              {year}
            </option>
          ))}
        </select>
      </div>
    </header>
  );
}
