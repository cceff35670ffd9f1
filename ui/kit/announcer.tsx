// One polite live region for the whole window: a page says what a click did
// ("Finding F-004 added.") where the change itself is not read out.
import { createContext, useCallback, useContext, useState, type ReactNode } from 'react';
import './kit.css';

type Announce = (text: string) => void;

const AnnounceContext = createContext<Announce>(() => undefined);

export function useAnnounce(): Announce {
  return useContext(AnnounceContext);
}

export function AnnouncerProvider({ children }: { children: ReactNode }) {
  const [said, setSaid] = useState({ text: '', count: 0 });
  // A new element each time, so the same words said twice are read twice.
  const announce = useCallback<Announce>((text) => setSaid((last) => ({ text, count: last.count + 1 })), []);
  return (
    <AnnounceContext.Provider value={announce}>
      {children}
      <div className="orv-visually-hidden orv-announcer" role="status" aria-live="polite" aria-atomic="true">
        {said.text ? <span key={said.count}>{said.text}</span> : null}
      </div>
    </AnnounceContext.Provider>
  );
}
