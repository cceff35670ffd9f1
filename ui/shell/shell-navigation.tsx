import { pageTable, type PageId } from './pages';

export function ShellNavigation({ current, onNavigate }: { current: PageId; onNavigate: (page: PageId) => void }) {
  return (
    <nav className="orv-nav" aria-label="Pages">
      {pageTable.map((page) => (
        <button
          key={page.id}
          type="button"
          className="orv-nav-entry"
          aria-current={page.id === current ? 'page' : undefined}
          onClick={() => onNavigate(page.id)}
        >
          {page.label}
        </button>
      ))}
    </nav>
  );
}
