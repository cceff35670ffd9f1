import { useSyncExternalStore } from 'react';

/** A value that arrives after the first render (a host lookup, say). */
export class LateValue<T> {
  private value: T;
  private readonly listeners = new Set<() => void>();

  constructor(initial: T) {
    this.value = initial;
  }

  readonly get = (): T => this.value;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  set(value: T): void {
    if (Object.is(value, this.value)) return;
    this.value = value;
    for (const listener of this.listeners) listener();
  }
}

export function useLateValue<T>(source: LateValue<T>): T {
  return useSyncExternalStore(source.subscribe, source.get);
}
