import { useRef, useState, type KeyboardEvent } from 'react';
import { pageLabel, pageTable, type PageId } from './pages';

/**
 * The page list. In a narrow window (a small screen or a large zoom) it folds
 * behind one button, so the page itself keeps the whole width.
 */
export function ShellNavigation({ current, onNavigate }: { current: PageId; onNavigate: (page: PageId) => void }) {
  const [open, setOpen] = useState(false);
  const toggle = useRef<HTMLButtonElement>(null);

  const close = () => {
    setOpen(false);
    // Only when folded does the chosen entry vanish; the button then keeps the place.
    if (toggle.current && toggle.current.offsetParent !== null) toggle.current.focus();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape' && open) {
      event.preventDefault();
      close();
    }
  };

  return (
    <nav className="orv-nav" aria-label="Pages" data-open={open} onKeyDown={onKeyDown}>
      <button
        ref={toggle}
        type="button"
        className="orv-nav-toggle"
        aria-expanded={open}
        aria-controls="orv-nav-entries"
        onClick={() => setOpen(!open)}
      >
        <span aria-hidden="true" className="orv-nav-toggle-icon">
          {open ? '▴' : '▾'}
        </span>
        Pages: {pageLabel(current)}
      </button>
      <div id="orv-nav-entries" className="orv-nav-entries">
        {pageTable.map((page) => (
          <button
            key={page.id}
            type="button"
            className="orv-nav-entry"
            aria-current={page.id === current ? 'page' : undefined}
            onClick={() => {
              onNavigate(page.id);
              if (open) close();
            }}
          >
            {page.label}
          </button>
        ))}
      </div>
    </nav>
  );
}
